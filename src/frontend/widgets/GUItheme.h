#pragma once
// A GUI theme: maps a style number to a frame texture and builds the three
// frame parts of a themed widget from it. The global object makes one
// standard and one minimal theme after loading and deletes them at shutdown.
// The metrics, frame weight and insets describe the theme; the font is not
// owned. Main thread only.
class FontQuad;
class Texture;
class ThemedWidget;

class GUItheme {
public:
    GUItheme(int firstMetric, int secondMetric, int weight, int inset, FontQuad* font);
    virtual ~GUItheme();
    GUItheme(const GUItheme&) = delete;
    GUItheme& operator=(const GUItheme&) = delete;

    // Applies the style to the target; a style the theme does not know is
    // fatal ("Unhandled style").
    virtual void setStyle(ThemedWidget* target, int style) = 0;

    // Replaces the target's parts with frames over texture frames 1, 2 and 0
    // (built in the order 1, 0, 2), each with the target's insets. The
    // texture must have three quad frames (fatal otherwise, naming it).
    static void buildSkinFrames(ThemedWidget* target, Texture* texture);

    int metric1;
    int metric2;
    int frameWeight;
    int insetLeft;
    int insetTop;
    int insetBottom;
    int insetRight;
    FontQuad* pFont; // not owned
};
