#pragma once
// The scrolling status log of the upload screens: word-wrapped display
// lines, oldest first, newest at the bottom (or at the anchor with
// bGrowUpward), at most maxLines of them, each message also written to the
// log file. Colour markers are dropped: every line is drawn in `color`, a
// line of two colours becoming two display lines. With a lifetime the lines
// fade out during the last second of it after the latest message and come
// back with the next one. Invisible until its first tick. The font is the
// global medium font unless changed; it is not owned. Main thread only;
// needs the global object's fonts (made by the loader).
#include "engine/core/objects/QelBase.h"
#include "engine/core/objects/UColor.h"

#include <string>
#include <vector>

class FontQuad;

class MessageViewer : public QelBase {
public:
    MessageViewer();
    ~MessageViewer() override;

    // Logs "> message", wraps it to maxWidth and appends its lines, dropping
    // the oldest beyond maxLines. An empty message is one empty line. A
    // malformed colour marker is fatal (see TextLine).
    void addMessage(const std::string& message);
    // Computes fade from the engine's clock; the base tick is not run.
    void tick(double time, double dt) override;
    void render() override;

    int maxWidth = 630;
    int maxLines = 10;
    float x = 0;
    float y = 0;
    float z = 0;
    // The step from one line to the next; negative is downward.
    float lineSpacing = 0;
    UColor color{0xffffffffu};
    int alignment = 4;   // font flags: centred
    double lifetime = 0; // seconds after the last message; 0: forever
    bool bGrowUpward = false;
    bool bDimOlder = false;
    bool bHidden = false;
    FontQuad* pFont = nullptr;
    std::vector<std::string> lines;
    double lastMessageTime = 0;
    float fade = 0; // 0..1
};

// Red, green and blue times factor, truncated (held to 0..255); alpha kept.
UColor scaleColor(UColor color, float factor);
