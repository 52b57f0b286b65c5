#pragma once

#include <QString>

// Where the object storage is: the address uploads are sent to and the
// host that serves stored images by key. They come from HostSettings; the
// environment variable ZELTO_STORAGE_HOST, when it holds an allowed server
// address, replaces both with that server's "storage/upload" and
// "storage/", so that a local server can stand in.
class StorageHostConfig {
public:
    static QString uploadUrl();
    static QString imageHost();
};
