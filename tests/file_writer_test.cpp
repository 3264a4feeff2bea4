// The generic file writer as reports and screenshots use it: a regular file or a missing name
// is replaced whole; anything else a path can name keeps being what it is — a pipe or a
// device is written in place, an open descriptor's name is written through it, and a
// directory or a socket is refused with a reason.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "platform/files.h"
#include "tests/run_program.h"

namespace lt {
namespace {

namespace fs = std::filesystem;

constexpr const char* kText = "{\"report\": true}\n";

// What became of the name after the write.
enum class Kind { Regular, Pipe, CharDevice, Directory, Socket };

Kind KindAt(const fs::path& p) {
    struct stat st {};
    EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
    if (S_ISFIFO(st.st_mode)) return Kind::Pipe;
    if (S_ISCHR(st.st_mode)) return Kind::CharDevice;
    if (S_ISDIR(st.st_mode)) return Kind::Directory;
    if (S_ISSOCK(st.st_mode)) return Kind::Socket;
    return Kind::Regular;
}

// Reads what is waiting in a descriptor opened without blocking.
std::string Drain(int fd) {
    std::string got;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) got.append(buffer, static_cast<size_t>(n));
    return got;
}

class WriterTest : public ::testing::Test {
public:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("looptrail-writer-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override {
        if (reader_ >= 0) ::close(reader_);
        if (socket_ >= 0) ::close(socket_);
        fs::remove_all(dir_);
    }
    // A named pipe with a reader waiting at it (its read end kept in reader_).
    fs::path Pipe(const char* name) {
        const fs::path p = dir_ / name;
        EXPECT_EQ(::mkfifo(p.c_str(), 0600), 0);
        reader_ = ::open(p.c_str(), O_RDONLY | O_NONBLOCK);
        EXPECT_GE(reader_, 0);
        return p;
    }
    fs::path Socket(const char* name) {
        const fs::path p = dir_ / name;
        socket_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof address.sun_path, "%s", p.c_str());
        EXPECT_EQ(::bind(socket_, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0) << p;
        return p;
    }

protected:
    fs::path dir_;
    int reader_ = -1;
    int socket_ = -1;
};

struct SpecialCase {
    const char* name;
    // Makes what the path names; nothing when the system does not let this user make it.
    std::function<std::optional<fs::path>(WriterTest& test, const fs::path& dir)> make;
    bool written;
    Kind after;
    const char* why;  // when refused
};

void PrintTo(const SpecialCase& c, std::ostream* os) { *os << c.name; }

class SpecialFiles : public WriterTest, public ::testing::WithParamInterface<SpecialCase> {};

TEST_P(SpecialFiles, AreWrittenInPlaceOrRefusedAndNeverReplaced) {
    const SpecialCase& c = GetParam();
    const std::optional<fs::path> target = c.make(*this, dir_);
    if (!target) GTEST_SKIP() << "this user cannot make one";
    std::string why;
    const bool written = WriteFileAtomically(target->string(), kText, why);
    EXPECT_EQ(written, c.written) << why;
    EXPECT_EQ(KindAt(*target), c.after);
    if (!c.written) {
        EXPECT_NE(why.find(c.why), std::string::npos) << why;
    }
    if (c.after == Kind::Pipe && c.written) {
        EXPECT_EQ(Drain(reader_), kText) << "the reader got it";
    }
    if (c.after == Kind::Regular) {
        EXPECT_EQ(ReadWholeFile(*target), kText);
    }
    // Nothing was left beside it.
    for (const auto& entry : fs::directory_iterator(dir_)) {
        EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos) << entry.path();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Targets, SpecialFiles,
    ::testing::Values(
        SpecialCase{"MissingName", [](WriterTest&, const fs::path& d) { return d / "report.json"; }, true, Kind::Regular, ""},
        SpecialCase{"RegularFile",
                    [](WriterTest&, const fs::path& d) {
                        std::FILE* f = std::fopen((d / "report.json").c_str(), "w");
                        std::fputs("old and longer than the new report\n", f);
                        std::fclose(f);
                        return d / "report.json";
                    },
                    true, Kind::Regular, ""},
        SpecialCase{"NamedPipeWithAReader",
                    [](WriterTest& test, const fs::path&) { return test.Pipe("pipe"); }, true,
                    Kind::Pipe, ""},
        SpecialCase{"LinkToANamedPipe",
                    [](WriterTest& test, const fs::path& d) {
                        const fs::path pipe = test.Pipe("pipe");
                        fs::create_symlink(pipe, d / "link");
                        return d / "link";
                    },
                    true, Kind::Pipe, ""},
        SpecialCase{"NamedPipeNobodyReads",
                    [](WriterTest&, const fs::path& d) {
                        ::mkfifo((d / "pipe").c_str(), 0600);
                        return d / "pipe";
                    },
                    false, Kind::Pipe, "is a named pipe that nobody reads"},
        // A device of its own (a null device, as root may make one): the system's stays untouched.
        SpecialCase{"CharacterDevice",
                    [](WriterTest&, const fs::path& d) -> std::optional<fs::path> {
                        if (::mknod((d / "null").c_str(), S_IFCHR | 0600, makedev(1, 3)) != 0) return std::nullopt;
                        return d / "null";
                    },
                    true, Kind::CharDevice, ""},
        SpecialCase{"Directory",
                    [](WriterTest&, const fs::path& d) {
                        fs::create_directories(d / "folder");
                        return d / "folder";
                    },
                    false, Kind::Directory, "is a directory"},
        SpecialCase{"Socket", [](WriterTest& test, const fs::path&) { return test.Socket("sock"); },
                    false, Kind::Socket, "is a socket"}),
    [](const auto& param) { return std::string(param.param.name); });

// `--report /dev/stdout` and its kin: the descriptor's name is written through the descriptor,
// so a pipe gets the text and a file opened for appending keeps what it held.
TEST_F(WriterTest, ADescriptorsNameIsWrittenThroughTheDescriptor) {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    ::fcntl(ends[0], F_SETFL, O_NONBLOCK);
    std::string why;
    EXPECT_TRUE(WriteFileAtomically("/dev/fd/" + std::to_string(ends[1]), kText, why)) << why;
    EXPECT_EQ(Drain(ends[0]), kText);
    EXPECT_TRUE(WriteFileAtomically("/proc/self/fd/" + std::to_string(ends[1]), kText, why)) << why;
    EXPECT_EQ(Drain(ends[0]), kText);
    ::close(ends[0]);
    ::close(ends[1]);

    const fs::path log = dir_ / "log.txt";
    {
        std::FILE* f = std::fopen(log.c_str(), "w");
        std::fputs("earlier lines\n", f);
        std::fclose(f);
    }
    struct stat before {};
    ASSERT_EQ(::stat(log.c_str(), &before), 0);
    const int appending = ::open(log.c_str(), O_WRONLY | O_APPEND);
    ASSERT_GE(appending, 0);
    EXPECT_TRUE(WriteFileAtomically("/dev/fd/" + std::to_string(appending), kText, why)) << why;
    ::close(appending);
    struct stat after {};
    ASSERT_EQ(::stat(log.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "the same file, not one renamed over it";
    EXPECT_EQ(ReadWholeFile(log), std::string("earlier lines\n") + kText);
}

// Content made while it is written (a picture being encoded) takes the same ways, and a
// writer that gives up leaves the old file as it was.
TEST_F(WriterTest, StreamedContentReplacesWholeOrNotAtAll) {
    const fs::path file = dir_ / "shot.png";
    std::string why;
    ASSERT_TRUE(WriteFileAtomically(
        file.string(), [](std::FILE* f, std::string&) { return std::fputs(kText, f) >= 0; }, why))
        << why;
    EXPECT_EQ(ReadWholeFile(file), kText);
    EXPECT_FALSE(WriteFileAtomically(
        file.string(),
        [](std::FILE* f, std::string& failure) {
            std::fputs("half a pic", f);
            failure = "the encoder gave up";
            return false;
        },
        why));
    EXPECT_EQ(why, "the encoder gave up");
    EXPECT_EQ(ReadWholeFile(file), kText);
    const fs::path pipe = Pipe("pipe");
    EXPECT_TRUE(WriteFileAtomically(
        pipe.string(), [](std::FILE* f, std::string&) { return std::fputs(kText, f) >= 0; }, why))
        << why;
    EXPECT_EQ(Drain(reader_), kText);
    EXPECT_EQ(KindAt(pipe), Kind::Pipe);
}

}  // namespace
}  // namespace lt
