/*
 * Gathers what a crash left on disk, sends it as one form and settles what happens to the files
 * afterwards. The constructor builds the page, onEnter sets which button works, and tickContents
 * polls the upload and acts on clicks. The pointer pUpload doubles as the page's state: while it
 * is null Next starts the sending, and once it is set Next closes the page. The destructor then
 * reads bNetworkWizardDone and bSendFailed to choose between deleting and keeping.
 */
#include "frontend/screens/ContextCrashReport.h"

#include "engine/core/engine/Qel.h"
#include "engine/core/net/HttpRequest.h"
#include "engine/core/storage/FileManager.h"
#include "engine/core/storage/Folders.h"
#include "engine/core/storage/Logger.h"
#include "engine/core/storage/MemoryFile.h"
#include "frontend/global/FrontEndPaths.h"
#include "frontend/global/Global.h"
#include "frontend/global/WebLinks.h"
#include "frontend/screens/ContextNetworkWizard.h"
#include "frontend/stack/ContextManager.h"
#include "frontend/widgets/MenuItemButton.h"
#include "frontend/widgets/MessageViewer.h"
#include "localisation/Language.h"

#include <cctype>
#include <cstdlib>

namespace {

// Pairs each form field with the function that gives its file's path. Both startUpload and
// deleteCrashFiles walk this table, so an entry added here is sent and also deleted.
constexpr struct {
    const char* field;
    std::string (*path)();
} CRASH_FILES[] = {
    {"crashLog", getCrashLogPath},
    {"crashScreenshot", getCrashScreenshotPath},
    {"crashNetTraffic", getCrashNetTrafficPath},
};

// A byte that can be part of a path name: a home folder found next to one
// is part of a longer name, not a folder of its own.
bool isPathByte(char c) {
    // The cast matters because std::isalnum is undefined for negative values, which a plain char
    // can hold. Bytes from 0x80 up count as part of a name, so UTF-8 folder names are not split.
    unsigned char u = static_cast<unsigned char>(c);
    return u >= 0x80 || std::isalnum(u) || c == '.' || c == '_' || c == '-' || c == '~' || c == '/';
}

// The header line that names the computer and the user:
// "Executing <computer>-><user>-><executable>".
void anonymiseHeader(std::string& log) {
    static const std::string KEY = "Executing ";
    std::size_t lineStart = 0;
    while (lineStart < log.size()) {
        std::size_t lineEnd = log.find('\n', lineStart);
        if (lineEnd == std::string::npos)
            lineEnd = log.size();
        // A log line is "\t<text>" or "+<ms>\t<text>".
        std::size_t tab = log.find('\t', lineStart);
        // The search for the tab can run on into a later line, so its position is checked against
        // this line's end before the text after it is compared.
        if (tab != std::string::npos && tab < lineEnd && log.compare(tab + 1, KEY.size(), KEY) == 0) {
            std::size_t computer = tab + 1 + KEY.size();
            std::size_t arrow1 = log.find("->", computer);
            std::size_t user = arrow1 == std::string::npos ? arrow1 : arrow1 + 2;
            std::size_t arrow2 = user == std::string::npos ? user : log.find("->", user);
            if (arrow2 != std::string::npos && arrow2 < lineEnd) {
                // The user is replaced before the computer because it comes later in the line,
                // which leaves the earlier offsets valid. In "<tab>Executing PC->ann->game" with
                // the tab at 0, computer is 11, arrow1 13, user 15 and arrow2 18.
                log.replace(user, arrow2 - user, "<user>");
                log.replace(computer, arrow1 - computer, "<computer>");
            }
            // The scan stops at the first header line, also when its two arrows were not found and
            // nothing was replaced.
            return;
        }
        lineStart = lineEnd + 1;
    }
}

std::string replaceHomePrefix(const std::string& log, std::string home) {
    // Trailing slashes are dropped so that a match ends right after the folder's name. "/home/al/"
    // becomes "/home/al", and "/" becomes empty, which returns the log as it is.
    while (!home.empty() && home.back() == '/')
        home.pop_back();
    if (home.empty())
        return log;
    std::string out;
    out.reserve(log.size());
    std::size_t from = 0;
    // The text is copied in stretches, with from marking the end of the last replaced match. For
    // the home "/home/al" and the log "in /home/al/x", at is 3 and end is 11, so "in ~" is written
    // and the remaining "/x" follows after the loop. The search moves on by one byte only, so a
    // rejected match cannot hide one that overlaps it.
    for (std::size_t at = log.find(home); at != std::string::npos; at = log.find(home, at + 1)) {
        std::size_t end = at + home.size();
        bool bStartsName = at == 0 || !isPathByte(log[at - 1]);
        // The slash needs its own test here because isPathByte counts it as part of a name, yet
        // after the home folder it starts the rest of the path. Before the folder a slash or
        // letter does rule the match out, as in "/mnt/home/al".
        bool bEndsFolder = end == log.size() || log[end] == '/' || !isPathByte(log[end]);
        if (at < from || !bStartsName || !bEndsFolder)
            continue;
        out.append(log, from, at - from);
        out += '~';
        from = end;
    }
    out.append(log, from, std::string::npos);
    return out;
}

} // namespace

ContextCrashReport::ContextCrashReport() : ContextNetworkPage(StringId::ERRORREPORTTITLE) {
    bEscapeCloses = false;

    Language* language = qel->pLanguage;
    pViewer = addViewer();
    pViewer->addMessage(language->getString(StringId::ERRORREPORTINTRO1));
    pViewer->addMessage(language->getString(StringId::ERRORREPORTINTRO2));
    pViewer->addMessage(language->getString(StringId::ERRORREPORTINTRO3));

    pNextButton = addCancelAndAction(StringId::NEXT);

    // When the wizard has already run, pWizardButton stays null, which is why onEnter and
    // tickContents test it before use.
    if (!global->gameData.bNetworkWizardDone) {
        pViewer->addMessage("");
        pViewer->addMessage(language->getString(StringId::ERRORREPORTWIZARD1));
        pViewer->addMessage(language->getString(StringId::ERRORREPORTWIZARD2));
        pWizardButton = new MenuItemButton({0, 50 - halfHeight, 0}, language->getString(StringId::NETWORKWIZARDDOTS), "");
        addChild(pWizardButton);
    }
}

ContextCrashReport::~ContextCrashReport() {
    // A running upload finishes on its worker into the request's own block.
    pUpload.reset();
    // The files are kept on each of these paths. The null test comes first because the other two
    // conditions read through global.
    if (!global || global->bShuttingDown || !global->gameData.bNetworkWizardDone)
        return;
    if (bSendFailed)
        logEvent("ContextCrashReport", "The error report could not be sent; it is kept for the next start.");
    else
        deleteCrashFiles();
}

// The flag is read on each call and not just in the constructor, so Next unlocks when the wizard
// has set it before this screen is entered again.
void ContextCrashReport::onEnter(bool) {
    bool bWizardDone = global->gameData.bNetworkWizardDone;
    pNextButton->bDisabled = !bWizardDone;
    if (pWizardButton)
        pWizardButton->bDisabled = bWizardDone;
}

void ContextCrashReport::tickContents(double time, double dt) {
    Context::tickContents(time, dt);

    if (pUpload) {
        // The failure is stored in bSendFailed because the destructor needs it long after this
        // tick.
        const int result = takeResult(*pUpload);
        if (result == HTTP_FAILED)
            bSendFailed = true;
        showUploadResult(*pViewer, *pUpload, result, *pNextButton);
    }

    if (pWizardButton && pWizardButton->takeClicked())
        global->contextManager->pushContext(new ContextNetworkWizard());

    if (pNextButton->takeClicked()) {
        if (pUpload)
            bFinished = true;
        else
            startUpload();
    }
}

void ContextCrashReport::startUpload() {
    Language* language = qel->pLanguage;
    // Next stays disabled while the form is built and sent, since a click with pUpload set would
    // close the page.
    pNextButton->bDisabled = true;
    pUpload = std::make_unique<HttpRequest>(WebLinks::getWebServer(),
                                            WebLinks::getRequestPath("/qzr/crashreport.php"));

    addGameFields(*pUpload);

    FileManager* files = qel->pFileManager;
    // Disk access is forced for the reads in the loop below, and the earlier setting is put back
    // afterwards so that other file users are not affected.
    const bool bWasForcingDisk = files->bForceDisk;
    files->bForceDisk = true;
    const char* home = std::getenv("HOME");
    uploadedBytes = 0;
    for (const auto& crashFile : CRASH_FILES) {
        std::string path = crashFile.path();
        if (!files->existsDisk(path))
            continue;
        MemoryFile file(path);
        // The log is recognised by its path function, so it alone takes the way through
        // anonymiseLog. The byte count uses the rewritten copy's size, which can differ from the
        // file's.
        if (crashFile.path == getCrashLogPath) {
            std::string copy = anonymiseLog(
                std::string(reinterpret_cast<const char*>(file.pData.get()), static_cast<std::size_t>(file.size)),
                home ? home : "");
            pUpload->addField(crashFile.field, copy.data(), static_cast<int>(copy.size()), path);
            uploadedBytes += static_cast<std::int64_t>(copy.size());
        } else {
            pUpload->addField(crashFile.field, file.pData.get(), file.size, path);
            uploadedBytes += file.size;
        }
    }
    files->bForceDisk = bWasForcingDisk;

    std::string uploading = language->getString(StringId::ERRORREPORTUPLOADING);
    // The placeholder is replaced by hand, so a translation without "%s" is shown unchanged.
    std::size_t at = uploading.find("%s");
    if (at != std::string::npos)
        uploading.replace(at, 2, Global::formatNumber(uploadedBytes));
    pViewer->addMessage(uploading);
    pViewer->addMessage(language->getString(StringId::ERRORREPORTPLEASEWAIT));
    // Started last, when the form already holds its fields and files.
    pUpload->start();
}

std::string ContextCrashReport::anonymiseLog(const std::string& log, const std::string& homeFolder) {
    // The header step leaves the executable's path after the second arrow alone. The home step
    // still shortens it, because the ">" before it is not a path byte.
    std::string copy = log;
    anonymiseHeader(copy);
    return replaceHomePrefix(copy, homeFolder);
}

void ContextCrashReport::deleteCrashFiles() {
    for (const auto& crashFile : CRASH_FILES)
        deleteFile(crashFile.path());
}
