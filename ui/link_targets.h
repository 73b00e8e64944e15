#pragma once
#include <QString>

// The two kinds of link a file manager can drop. Each gives the target path
// as the link stores it, without checking that the target exists, or empty
// text when the file at strPath is not such a link.

// A symbolic link: its stored path; a relative one is taken from the link's
// own folder.
QString ReadSymbolicLinkTarget(const QString& strPath);

// A freedesktop link entry (a .desktop file with Type=Link) whose URL is a
// local file: that file's path.
QString ReadLinkEntryTarget(const QString& strPath);
