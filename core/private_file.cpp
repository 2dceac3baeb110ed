/*
 * Creates or tightens files so only their owner can read and write them, using POSIX calls
 * directly. writeNewPrivateFile writes to a 0600 temporary file in the target's folder, flushes it
 * to disk, hard-links it under the final name and removes the temporary name. The link fails when
 * the name already exists, and that case is reported as Existed. makePrivate opens or creates the
 * file and takes the group and others' bits off its mode.
 */
#include "core/private_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace core {
namespace {

// Loops because write() may take fewer bytes than asked. It retries a call interrupted by a signal
// and gives up on any other error or a zero-byte write.
bool writeAll(int fd, const QByteArray& data) {
    qsizetype done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.constData() + done, size_t(data.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

} // namespace

NewFile writeNewPrivateFile(const QString& path, const QByteArray& data) {
    const QFileInfo target(path);
    // The temporary file sits in the same folder as the target, because a hard link cannot cross
    // file systems. The leading dot and the XXXXXX suffix, which mkostemp replaces, keep it apart
    // from the real name.
    QByteArray temp =
        QFile::encodeName(target.dir().filePath(u'.' + target.fileName() + QStringLiteral(".XXXXXX")));
    // mkostemp makes the file with mode 0600 whatever the umask.
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
        return NewFile::Failed;
    // fsync comes before the link so the name never points at bytes still only in memory.
    const bool written = writeAll(fd, data) && ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    NewFile result = NewFile::Failed;
    if (written && closed) {
        // link() never replaces an existing name. EEXIST therefore means another writer got there
        // first. Any other failure leaves the result as Failed.
        if (::link(temp.constData(), QFile::encodeName(path).constData()) == 0)
            result = NewFile::Written;
        else if (errno == EEXIST)
            result = NewFile::Existed;
    }
    ::unlink(temp.constData());
    return result;
}

bool makePrivate(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    // With O_CREAT and 0600, a missing file is created already private, subject only to the umask
    // narrowing it further.
    const int fd = ::open(name.constData(), O_RDONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0;
    // The mode is changed only when group or other bits are set. For example 0644 becomes 0644 &
    // 0700 = 0600.
    if (ok && (st.st_mode & (S_IRWXG | S_IRWXO)))
        ok = ::fchmod(fd, st.st_mode & S_IRWXU) == 0;
    ::close(fd);
    return ok;
}

} // namespace core
