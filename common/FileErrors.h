#pragma once
#include <QFileDevice>
#include <QString>

// Why a file could not be opened, read or written, in Chinese and naming the file, for messages
// such as "无法保存设置：" + reason. Qt's own texts are English, and some of them (a folder in the
// file's place, an existing file that is read-only) carry no system error number, so the reason
// looks at the path as it is now before it falls back to the error number and the device's code.
// errorNumber is the system's errno of the failed call, 0 when unknown.
QString fileErrorReason(const QString &path, QFileDevice::FileError error, int errorNumber);

// The same for a device whose last call has just failed; call it before anything else can
// change errno.
QString fileErrorReason(const QFileDevice &file);

// The same for a file being written through a temporary file beside it (QSaveFile): the file need
// not exist, so "no such file" there means the folder takes no new file (a system folder such
// as /proc).
QString fileWriteErrorReason(const QFileDevice &file);
