#pragma once
// After the game, what a player does to send the table to the game's web
// server, through the screens' own buttons, each clicked by the autopilot:
// on the hall of fame "More options...", there "Upload scores"; the network
// wizard, which the upload opens first while it has never run, with Next
// (the test) and Next again, and Finish on its configuration page; "Upload
// scores" again; on the upload screen Next, and Finish once the reply is in.
// The web server is the one the run's configuration names.
//
// It prints on the output, in UTF-8, each line of the server's reply as the
// upload screen's viewer holds it (wrapped as the screen wraps it, the lines
// between "Connected." and "Done.", as many as the viewer still holds):
//   REPLY <line>
// and when the network test or the upload fails, each line the screen
// showed after "Starting...":
//   FAILED <line>
// With a record file, the 864 bytes the upload sent (the data of its
// HSTfile part) are written there once the server has answered it.
//
// Main thread only; needs the global object and the screen stack.
#include <string>
#include <vector>

class Autopilot;
class ContextNetworkWizard;
class ContextUploadScores;
class MessageViewer;
class MenuItem;

class UploadDrive {
public:
    enum class Outcome {
        Running,
        Uploaded, // the reply is printed and the upload screen closed
        Failed,   // the network test or the upload failed; FAILED lines printed
        Error,    // the record could not be written, or the screens did not finish
    };

    // The frames the screens may take, besides those spent waiting for the
    // server (a request ends by its own time-outs, HttpRequest).
    static constexpr int MAX_FRAMES = 20000;

    UploadDrive(Autopilot& pilot, std::string recordFile);

    // Once before each frame from the first frame of the hall of fame on:
    // the next click when one is due. Running until the drive is over.
    Outcome step();

private:
    void clickOn(const MenuItem* item);
    // A frame waiting for the server's answer.
    Outcome awaitServer();
    Outcome onWizard(ContextNetworkWizard& wizard);
    Outcome onUpload(ContextUploadScores& upload);
    // The lines after the last "Starting..." as FAILED lines.
    void printFailure(const MessageViewer& viewer, const char* what);
    bool writeRecord(const std::vector<unsigned char>& body);

    Autopilot& pilot;
    std::string recordFile; // empty: none
    int frames = 0;
    bool bUploaded = false;
};
