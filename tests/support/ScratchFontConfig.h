#pragma once
// A font configuration of the test's own, for the fonts that find their face
// through the system's font lookup: it knows one folder of faces (empty until
// the test puts some there) and keeps its caches beside it. Made, it is the
// configuration of every font made after it in this process; gone, the
// configuration before it is back.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace testsupport {

// The Debian package fonts-dejavu-core installs this face.
inline const std::filesystem::path INSTALLED_MONOSPACE_FACE =
    "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";

class ScratchFontConfig {
public:
    explicit ScratchFontConfig(const std::filesystem::path& dir) : faces(dir / "fonts") {
        std::filesystem::create_directories(faces);
        std::filesystem::path file = dir / "fonts.conf";
        std::ofstream(file)
            << "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n"
            << "<fontconfig><dir>" << faces.string() << "</dir><cachedir>" << (dir / "cache").string()
            << "</cachedir></fontconfig>\n";
        if (const char* old = std::getenv("FONTCONFIG_FILE"))
            previous = old;
        setenv("FONTCONFIG_FILE", file.c_str(), 1);
    }
    ~ScratchFontConfig() {
        if (previous)
            setenv("FONTCONFIG_FILE", previous->c_str(), 1);
        else
            unsetenv("FONTCONFIG_FILE");
    }
    ScratchFontConfig(const ScratchFontConfig&) = delete;
    ScratchFontConfig& operator=(const ScratchFontConfig&) = delete;

    // The folder of faces.
    std::filesystem::path faces;

private:
    std::optional<std::string> previous;
};

} // namespace testsupport
