#pragma once

#include <QByteArray>
#include <QString>

namespace core {

// Files of the installation that hold secrets (the key file, the settings file
// with the database password) are readable and writable by their owner only,
// from the moment they appear under their name.

enum class NewFile { Written, Existed, Failed };

// Writes `data` to `path` where no file of that name exists yet: the bytes go to
// a temporary file made with mode 0600, which is then linked under `path`, so
// nobody ever sees a partial or readable file there. Existed when another file
// took the name first (that file is left as it is).
NewFile writeNewPrivateFile(const QString& path, const QByteArray& data);

// Makes `path` private: creates it empty with mode 0600 where it does not exist;
// takes the group's and others' rights off one that does. False when neither
// could be done.
bool makePrivate(const QString& path);

} // namespace core
