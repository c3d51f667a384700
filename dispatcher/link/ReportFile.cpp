#include "dispatcher/link/ReportFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "protocol/SystemReason.h"

namespace kordo {

namespace {

// Closes a descriptor on every way out.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Fd() const { return fd_; }

private:
    int fd_;
};

std::string reason(const ReportOutcome& outcome) {
    if (outcome.failure == ReportFailure::NotRegular) {
        return outcome.error == ELOOP ? "символическая ссылка" : "не обычный файл";
    }
    switch (outcome.error) {
        case ENOSPC:
        case EDQUOT: return "нет места на диске";
        case EACCES:
        case EPERM: return "нет доступа";
        case EISDIR:
        case ENXIO: return "не обычный файл";  // a folder, a named pipe nobody reads
        default: break;
    }
    // A read-only file system, a folder gone from under the program, ...: the system's reason.
    return sork::SystemReason(outcome.error);
}

}  // namespace

std::string ReportRecord(std::string_view requestHex, std::string_view answerHex) {
    std::string record;
    record.reserve(requestHex.size() + answerHex.size() + 4);
    record += '>';
    record += requestHex;
    record += '\n';
    record += ' ';
    record += answerHex;
    record += '\n';
    return record;
}

ReportOutcome AppendRecord(const char* path, std::string_view record) {
    // A symbolic link is not followed: one left in the folder (by another user in a shared
    // folder, or one that dangles) would have the records appended to, or create, its target.
    const Descriptor fd(
        ::open(path, O_WRONLY | O_CREAT | O_APPEND | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW,
               0666));
    if (fd.Fd() < 0) {
        if (errno == ELOOP) return {ReportFailure::NotRegular, ELOOP};
        return {ReportFailure::NotOpened, errno};
    }
    struct stat st {};
    if (::fstat(fd.Fd(), &st) != 0) return {ReportFailure::NotOpened, errno};
    if (!S_ISREG(st.st_mode)) return {ReportFailure::NotRegular, 0};

    // One write takes the whole record unless the disk fills up on the way; what a write left
    // is tried again, which then gives the reason.
    std::size_t done = 0;
    while (done < record.size()) {
        const ssize_t put = ::write(fd.Fd(), record.data() + done, record.size() - done);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) {
            const int error = put < 0 ? errno : ENOSPC;
            // The file goes back to where it ended, so that the next record does not run on
            // from a cut line.
            if (done > 0 && ::ftruncate(fd.Fd(), st.st_size) != 0) {
                return {ReportFailure::NotWhole, errno};
            }
            return {ReportFailure::NotWhole, error};
        }
        done += static_cast<std::size_t>(put);
    }
    return {};
}

std::string ReportWarning(const ReportOutcome& outcome) {
    return "Отчёт не записан: " + reason(outcome);
}

}  // namespace kordo
