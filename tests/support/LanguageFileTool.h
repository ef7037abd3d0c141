#pragma once
// A build tool that reads the game's five language files (the language
// compiler, the help generator), run on copies of the shipped files in a
// scratch folder: a case spoils one copy and reads what the tool says and
// what it makes.
#include "support/CapturedRun.h"
#include "support/ProgramProcess.h"
#include "support/ScratchFolder.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace testsupport {

class LanguageFileTool {
public:
    // The languages in the order the tools take their files, which is the
    // order of the game's languages.
    static constexpr const char* CODES[] = {"en", "fr", "de", "it", "es"};

    struct Run {
        int status;
        std::string output; // the output and error streams, in that order
    };

    // program: the built tool; shipped: the folder of the shipped <code>.txt.
    LanguageFileTool(std::filesystem::path program_, std::filesystem::path shipped_)
        : program(std::move(program_)), shipped(std::move(shipped_)) {}

    // A fresh scratch folder named after prefix, holding copies of the
    // shipped files and nothing else.
    void copyShipped(const std::string& prefix) {
        dir = scratchFolder(prefix);
        for (const char* code : CODES)
            std::filesystem::copy_file(shipped / (std::string(code) + ".txt"), file(code));
    }
    void removeCopies() const { std::filesystem::remove_all(dir); }

    const std::filesystem::path& folder() const { return dir; }
    std::filesystem::path file(const char* code) const { return dir / (std::string(code) + ".txt"); }
    void write(const char* code, const std::string& text) const {
        std::ofstream(file(code), std::ios::binary | std::ios::trunc) << text;
    }

    // Runs the tool on the arguments followed by the copies, with this
    // process's environment.
    Run run(std::vector<std::string> args) const {
        for (const char* code : CODES)
            args.push_back(file(code).string());
        std::vector<std::string> environment;
        for (char** entry = environ; *entry; ++entry)
            environment.emplace_back(*entry);
        const CapturedRun r = runCaptured(program.string(), args, environment);
        return {r.status, r.out + r.err};
    }

private:
    std::filesystem::path program;
    std::filesystem::path shipped;
    std::filesystem::path dir;
};

} // namespace testsupport
