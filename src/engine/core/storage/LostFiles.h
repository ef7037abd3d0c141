#pragma once
// What a run could not keep of the player's files, and survives: a damaged
// file set aside, one left unread, a save that failed. Each is said once, as
// one line in the log and the same line on standard error, where a player
// who started the game from a terminal sees it. A save that failed also
// gives a run that otherwise closes normally the exit status
// SAVE_FAILED_STATUS, unless a later save of the same file succeeded. Main
// thread only.
#include <string>
#include <vector>

class LostFiles {
public:
    // The exit status of a normal close with a file unsaved.
    static constexpr int SAVE_FAILED_STATUS = 3;

    // The line in the log under function ("function(): line") and on
    // standard error.
    static void report(const char* function, const std::string& line);
    // report, and path counts as unsaved until a later save of it succeeds.
    static void saveFailed(const char* function, const std::string& path, const std::string& line);
    // A save of path succeeded.
    static void saved(const std::string& path);
    // The end of a save of path: saved when why is empty, else saveFailed
    // with the line "<lead>: <why>. <what is at path now>" (see
    // DiskFile::afterFailedReplace). Whether it was saved.
    static bool endSave(const char* function, const std::string& path, const std::string& lead,
                        const std::string& why);
    // The files whose last save in this run failed, in the order they failed.
    static const std::vector<std::string>& unsaved();
    // 0, or SAVE_FAILED_STATUS while a file is unsaved.
    static int exitStatus();
};
