#include "UploadDrive.h"

#include "common/CodePage1252.h"
#include "engine/core/engine/Qel.h"
#include "engine/core/net/HttpRequest.h"
#include "frontend/global/Global.h"
#include "frontend/global/GlobalData.h"
#include "frontend/screens/ContextHallOfFame.h"
#include "frontend/screens/ContextHallOfFameOptions.h"
#include "frontend/screens/ContextNetworkConfig.h"
#include "frontend/screens/ContextNetworkWizard.h"
#include "frontend/screens/ContextUploadScores.h"
#include "frontend/stack/ContextManager.h"
#include "frontend/widgets/MenuItemButton.h"
#include "frontend/widgets/MessageViewer.h"
#include "game/play/Autopilot.h"
#include "localisation/Language.h"
#include "platform/win32/WinFileIO.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

namespace {

// While a request is out, each frame waits this long for it: the game's
// clock is stepped, so this changes nothing in the run but the processor
// time it burns.
constexpr auto REQUEST_POLL = std::chrono::milliseconds(2);

const char* text(StringId id) { return qel->pLanguage->getString(id); }

// The game's texts and the server's replies are code page 1252, as its
// fonts draw them; the terminal reads UTF-8. A byte the code page leaves
// unassigned becomes U+FFFD.
void printLine(const char* tag, const std::string& line) {
    std::printf("%s %s\n", tag, CodePage1252::toUtf8(line).c_str());
}

// The index just after the last line equal to `line` before `end`; 0 when
// there is none (it has scrolled out of the viewer, or never came).
std::size_t after(const std::vector<std::string>& lines, std::size_t end, const char* line) {
    for (std::size_t i = end; i > 0; --i)
        if (lines[i - 1] == line)
            return i;
    return 0;
}

} // namespace

UploadDrive::UploadDrive(Autopilot& pilot_, std::string recordFile_)
    : pilot(pilot_), recordFile(std::move(recordFile_)) {}

void UploadDrive::clickOn(const MenuItem* item) {
    if (item && !item->bDisabled)
        pilot.click(item->position.x, item->position.y);
}

UploadDrive::Outcome UploadDrive::step() {
    if (++frames > MAX_FRAMES) {
        std::fprintf(stderr, "tovmira-autoplay: the upload screens did not finish in %d frames\n", MAX_FRAMES);
        return Outcome::Error;
    }
    if (pilot.isClicking())
        return Outcome::Running;
    Context* top = global->contextManager->getTopContext();
    if (auto* hall = dynamic_cast<ContextHallOfFame*>(top)) {
        clickOn(hall->pOptionsButton);
    } else if (auto* options = dynamic_cast<ContextHallOfFameOptions*>(top)) {
        if (bUploaded)
            return Outcome::Uploaded;
        // The wizard in place of the upload while it has never run.
        clickOn(options->pUploadButton);
    } else if (auto* wizard = dynamic_cast<ContextNetworkWizard*>(top)) {
        return onWizard(*wizard);
    } else if (auto* config = dynamic_cast<ContextNetworkConfig*>(top)) {
        clickOn(config->pFinishButton);
    } else if (auto* upload = dynamic_cast<ContextUploadScores*>(top)) {
        return onUpload(*upload);
    }
    // Any other screen is one on its way in or out.
    return Outcome::Running;
}

UploadDrive::Outcome UploadDrive::awaitServer() {
    // A request ends by its own time-outs, so the frames it takes are not
    // counted against the screens.
    --frames;
    std::this_thread::sleep_for(REQUEST_POLL);
    return Outcome::Running;
}

UploadDrive::Outcome UploadDrive::onWizard(ContextNetworkWizard& wizard) {
    if (!wizard.pTest) {
        // In full screen with "Run test on desktop" the first Next only
        // switches to a window and the second starts the test.
        clickOn(wizard.pNextButton);
        return Outcome::Running;
    }
    // The screen has shown the result once it set the request back to idle.
    if (wizard.pTest->state.load() != HTTP_IDLE || wizard.pNextButton->bDisabled)
        return awaitServer();
    const std::vector<std::string>& lines = wizard.pViewer->lines;
    std::size_t from = after(lines, lines.size(), text(StringId::STARTINGDOTS));
    if (std::find(lines.begin() + static_cast<std::ptrdiff_t>(from), lines.end(),
                  text(StringId::NETTESTSUCCESS)) == lines.end()) {
        printFailure(*wizard.pViewer, "the network test");
        return Outcome::Failed;
    }
    clickOn(wizard.pNextButton);
    return Outcome::Running;
}

UploadDrive::Outcome UploadDrive::onUpload(ContextUploadScores& upload) {
    if (!upload.pUpload) {
        clickOn(upload.pNextButton);
        return Outcome::Running;
    }
    if (upload.pUpload->state.load() != HTTP_IDLE)
        return awaitServer();
    // A failed upload leaves Next disabled; a reply turns it into Finish.
    if (upload.pNextButton->bDisabled) {
        printFailure(*upload.pViewer, "the upload");
        return Outcome::Failed;
    }
    if (!bUploaded) {
        const std::vector<std::string>& lines = upload.pViewer->lines;
        std::size_t done = lines.size();
        while (done > 0 && lines[done - 1] != text(StringId::DONEDOT))
            --done;
        if (done > 0)
            --done;
        for (std::size_t i = after(lines, done, text(StringId::CONNECTED)); i < done; ++i)
            printLine("REPLY", lines[i]);
        std::fflush(stdout);
        if (!writeRecord(upload.pUpload->body))
            return Outcome::Error;
        bUploaded = true;
    }
    clickOn(upload.pNextButton);
    return Outcome::Running;
}

void UploadDrive::printFailure(const MessageViewer& viewer, const char* what) {
    const std::vector<std::string>& lines = viewer.lines;
    for (std::size_t i = after(lines, lines.size(), text(StringId::STARTINGDOTS)); i < lines.size(); ++i)
        printLine("FAILED", lines[i]);
    std::fflush(stdout);
    std::fprintf(stderr, "tovmira-autoplay: %s failed\n", what);
}

bool UploadDrive::writeRecord(const std::vector<unsigned char>& body) {
    if (recordFile.empty())
        return true;
    // The data of the form's one file part: after its headers, the record's
    // bytes as the screen added them.
    static constexpr char PART[] = "name=\"HSTfile\"";
    static constexpr char HEADERS_END[] = "\r\n\r\n";
    auto part = std::search(body.begin(), body.end(), PART, PART + sizeof PART - 1);
    auto data = std::search(part, body.end(), HEADERS_END, HEADERS_END + sizeof HEADERS_END - 1);
    if (data != body.end())
        data += sizeof HEADERS_END - 1;
    if (body.end() - data < GlobalData::SIZE) {
        std::fprintf(stderr, "tovmira-autoplay: the upload held no record of %d bytes\n", GlobalData::SIZE);
        return false;
    }
    int error = 0;
    if (!replaceFileContents(recordFile.c_str(), &*data, GlobalData::SIZE, &error)) {
        std::fprintf(stderr, "tovmira-autoplay: cannot write %s: %s\n", recordFile.c_str(), std::strerror(error));
        return false;
    }
    return true;
}
