// A contact sheet of screenshots: each PNG scaled to a fixed height and laid side by side,
// one row per folder, written as one PNG. For looking at many screens at once, and for the
// before-and-after of a change of the screens (tools/shots/screens.sh shoots them).
//
//   node tools/shots/contact-sheet.mjs [--wrap N] OUT.png HEIGHT DIR...
//
// Every DIR's *.png files, in name order, make a row (with --wrap, rows of at most N
// pictures each); the rows are separated by a bar.
import {readdirSync, readFileSync, writeFileSync} from 'node:fs';
import path from 'node:path';
import {deflateSync, inflateSync} from 'node:zlib';

function decode(bytes) {
  const width = bytes.readUInt32BE(16);
  const height = bytes.readUInt32BE(20);
  const depth = bytes[24];
  const type = bytes[25];
  if (depth !== 8 || (type !== 6 && type !== 2)) throw new Error('only 8-bit RGB and RGBA pictures');
  const channels = type === 6 ? 4 : 3;
  const parts = [];
  for (let at = 8; at < bytes.length;) {
    const length = bytes.readUInt32BE(at);
    if (bytes.toString('ascii', at + 4, at + 8) === 'IDAT') parts.push(bytes.subarray(at + 8, at + 8 + length));
    at += 12 + length;
  }
  const raw = inflateSync(Buffer.concat(parts));
  const stride = width * channels;
  const rgb = Buffer.alloc(width * height * 3);
  let previous = Buffer.alloc(stride);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = Buffer.from(raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1)));
    for (let i = 0; i < stride; ++i) {
      const a = i >= channels ? line[i - channels] : 0;
      const b = previous[i];
      const c = i >= channels ? previous[i - channels] : 0;
      const p = a + b - c;
      const pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
      const predictor = [0, a, b, (a + b) >> 1, pa <= pb && pa <= pc ? a : pb <= pc ? b : c][filter];
      line[i] = (line[i] + predictor) & 255;
    }
    for (let x = 0; x < width; ++x) line.copy(rgb, (y * width + x) * 3, x * channels, x * channels + 3);
    previous = line;
  }
  return {width, height, rgb};
}

function crc32(buf) {
  let c = ~0;
  for (const byte of buf) {
    c ^= byte;
    for (let k = 0; k < 8; ++k) c = (c >>> 1) ^ (0xedb88320 & -(c & 1));
  }
  return ~c >>> 0;
}

function chunk(type, data) {
  const head = Buffer.alloc(8);
  head.writeUInt32BE(data.length, 0);
  head.write(type, 4, 'ascii');
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), data])), 0);
  return Buffer.concat([head, data, crc]);
}

function encode(width, height, rgb) {
  const raw = Buffer.alloc((width * 3 + 1) * height);
  for (let y = 0; y < height; ++y) rgb.copy(raw, y * (width * 3 + 1) + 1, y * width * 3, (y + 1) * width * 3);
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(width, 0);
  ihdr.writeUInt32BE(height, 4);
  ihdr[8] = 8;
  ihdr[9] = 2;
  return Buffer.concat([Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]), chunk('IHDR', ihdr),
                        chunk('IDAT', deflateSync(raw)), chunk('IEND', Buffer.alloc(0))]);
}

// Averages the source pixels under each target pixel.
function scaled(picture, height) {
  const k = picture.height / height;
  const width = Math.max(1, Math.round(picture.width / k));
  const out = Buffer.alloc(width * height * 3);
  for (let y = 0; y < height; ++y) {
    const y0 = Math.floor(y * k), y1 = Math.max(y0 + 1, Math.floor((y + 1) * k));
    for (let x = 0; x < width; ++x) {
      const x0 = Math.floor(x * k), x1 = Math.max(x0 + 1, Math.floor((x + 1) * k));
      const sum = [0, 0, 0];
      let n = 0;
      for (let sy = y0; sy < y1 && sy < picture.height; ++sy) {
        for (let sx = x0; sx < x1 && sx < picture.width; ++sx) {
          const i = (sy * picture.width + sx) * 3;
          sum[0] += picture.rgb[i]; sum[1] += picture.rgb[i + 1]; sum[2] += picture.rgb[i + 2];
          ++n;
        }
      }
      for (let c = 0; c < 3; ++c) out[(y * width + x) * 3 + c] = Math.round(sum[c] / Math.max(1, n));
    }
  }
  return {width, height, rgb: out};
}

const args = process.argv.slice(2);
let wrap = Infinity;
if (args[0] === '--wrap') {
  wrap = Number(args[1]);
  args.splice(0, 2);
}
const [outFile, heightText, ...dirs] = args;
const height = Number(heightText);
if (!outFile || !(height > 0) || dirs.length === 0 || !(wrap >= 1)) {
  console.error('usage: node tools/shots/contact-sheet.mjs [--wrap N] OUT.png HEIGHT DIR...');
  process.exit(2);
}
const gap = 8;
const rows = [];
for (const dir of dirs) {
  const pictures = readdirSync(dir).filter((f) => f.endsWith('.png')).sort()
    .map((f) => scaled(decode(readFileSync(path.join(dir, f))), height));
  for (let at = 0; at < pictures.length; at += wrap) rows.push(pictures.slice(at, at + wrap));
}
const width = Math.max(...rows.map((r) => r.reduce((w, p) => w + p.width + gap, gap)));
const total = rows.length * (height + gap) + gap;
const sheet = Buffer.alloc(width * total * 3, 40);
rows.forEach((row, r) => {
  let x = gap;
  const y = gap + r * (height + gap);
  for (const p of row) {
    for (let py = 0; py < p.height; ++py) p.rgb.copy(sheet, ((y + py) * width + x) * 3, py * p.width * 3, (py + 1) * p.width * 3);
    x += p.width + gap;
  }
});
writeFileSync(outFile, encode(width, total, sheet));
console.log(`${outFile}: ${rows.length} rows, ${width} x ${total}`);
