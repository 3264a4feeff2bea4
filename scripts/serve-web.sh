#!/usr/bin/env bash
# Builds the web game and serves it on this machine's network, for a phone on the same
# network: open the address it prints. Extra arguments go to the server (--port 8080,
# --host 0.0.0.0).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build-web.sh
exec node tools/web/serve.mjs --dir build/web "$@"
