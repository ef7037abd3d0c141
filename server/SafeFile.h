#pragma once
// Files the server writes for its operator (the crash report's files) the
// way every saved file is written here: a fresh temporary file beside the
// target, made with an exclusive create that follows no link, written
// whole, synced, then renamed over the target and the folder synced. A
// failure leaves the target as it was and removes the temporary file.
// Any thread.
#include <string>
#include <string_view>

class SafeFile {
public:
    // Makes folder (its last level, mode 0700) unless it is there, and
    // checks it is a folder and not a link. false with the reason in error.
    static bool makeFolder(const std::string& folder, std::string& error);
    // Writes bytes as folder/name; name is a plain file name (no '/').
    static bool write(const std::string& folder, const std::string& name, std::string_view bytes,
                      std::string& error);
};
