// The test suite's driver of a fuzz target, built with the suite's own compiler instead of
// libFuzzer: runs every input of the seed corpus, then a fixed number of inputs mutated from it
// (with the target's dictionary) from a fixed seed, so a run is the same every time. A broken
// rule or a crash stops it; the input is then written to "crash-<target>" in the working folder.
//
// Usage: fuzzreplay_<target> [-runs=N] [-seed=N] [-max_len=N] [-dict=FILE] CORPUS...

#include "FuzzCheck.h"

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <malloc.h>
#include <sstream>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

// The input being run, for the crash handler.
const std::string* current = nullptr;
char crashFile[4096] = "crash";

extern "C" void OnCrash(int signal) {
    if (current) {
        const int fd = ::open(crashFile, O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0) {
            ssize_t written = ::write(fd, current->data(), current->size());
            (void)written;
            ::close(fd);
        }
        static const char note[] = "the failing input was written to ";
        ssize_t n = ::write(2, note, sizeof note - 1);
        n = ::write(2, crashFile, std::strlen(crashFile));
        n = ::write(2, "\n", 1);
        (void)n;
    }
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

void Run(const std::string& input) {
    current = &input;
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
    current = nullptr;
}

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The tokens of a libFuzzer dictionary: one quoted text per line, optionally named ("kw=\"...\""),
// with \\, \" and \xNN escapes; "#" starts a comment line.
std::vector<std::string> ReadDictionary(const std::string& path) {
    std::vector<std::string> tokens;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        const std::size_t open = line.find('"');
        const std::size_t close = line.rfind('"');
        if (line.empty() || line[0] == '#' || open == std::string::npos || close <= open) continue;
        std::string token;
        for (std::size_t i = open + 1; i < close; ++i) {
            if (line[i] != '\\' || i + 1 >= close) {
                token += line[i];
            } else if (line[i + 1] == 'x' && i + 3 < close) {
                token += char(std::stoi(line.substr(i + 2, 2), nullptr, 16));
                i += 3;
            } else {
                token += line[++i];
            }
        }
        if (!token.empty()) tokens.push_back(token);
    }
    return tokens;
}

class TMutator {
public:
    TMutator(std::uint64_t seed, std::vector<std::string> dictionary)
        : random(seed), dictionary(std::move(dictionary)) {}

    std::string Mutate(const std::vector<std::string>& corpus, std::size_t maxLength) {
        std::string s = corpus[Below(corpus.size())];
        const std::size_t steps = 1 + Below(5);
        for (std::size_t i = 0; i < steps; ++i)
            Step(s, corpus);
        if (s.size() > maxLength) s.resize(maxLength);
        return s;
    }

private:
    std::uint64_t Next() { return random.Next(); }
    std::size_t Below(std::size_t n) { return random.Below(n); }

    void Step(std::string& s, const std::vector<std::string>& corpus) {
        const std::size_t at = Below(s.size() + 1);
        switch (Below(8)) {
        case 0: // flip a bit
            if (!s.empty()) s[Below(s.size())] ^= char(1u << Below(8));
            break;
        case 1: // set a byte
            if (!s.empty()) s[Below(s.size())] = char(Next());
            break;
        case 2: // erase a run
            if (!s.empty()) s.erase(Below(s.size()), 1 + Below(16));
            break;
        case 3: // insert random bytes
            for (std::size_t n = 1 + Below(4); n > 0; --n)
                s.insert(s.begin() + std::ptrdiff_t(at), char(Next()));
            break;
        case 4: // repeat a run
            if (!s.empty()) {
                const std::size_t from = Below(s.size());
                const std::string run = s.substr(from, 1 + Below(64));
                s.insert(at, run);
            }
            break;
        case 5: // splice in a part of another input
        {
            const std::string& other = corpus[Below(corpus.size())];
            if (!other.empty()) {
                const std::size_t from = Below(other.size());
                s.insert(at, other.substr(from, 1 + Below(128)));
            }
            break;
        }
        default: // a token of the dictionary, inserted or written over
            if (!dictionary.empty()) {
                const std::string& token = dictionary[Below(dictionary.size())];
                if (Below(2) == 0 || at + token.size() > s.size())
                    s.insert(at, token);
                else
                    s.replace(at, token.size(), token);
            }
            break;
        }
    }

    fuzzcheck::TInputRandom random;
    std::vector<std::string> dictionary;
};

} // namespace

int main(int argc, char** argv) {
    // The targets allocate and free the same large blocks input after input; handing them back
    // to the system each time would cost more than the inputs themselves.
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
    long runs = 0;
    std::uint64_t seed = 1;
    std::size_t maxLength = 4096;
    std::vector<std::string> dictionary;
    std::vector<std::string> corpus;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg.starts_with("-runs=")) {
            runs = std::atol(argv[i] + 6);
        } else if (arg.starts_with("-seed=")) {
            seed = std::strtoull(argv[i] + 6, nullptr, 10);
        } else if (arg.starts_with("-max_len=")) {
            maxLength = std::size_t(std::atol(argv[i] + 9));
        } else if (arg.starts_with("-dict=")) {
            dictionary = ReadDictionary(argv[i] + 6);
        } else if (std::filesystem::is_directory(arg)) {
            std::vector<std::filesystem::path> files;
            for (const auto& entry : std::filesystem::directory_iterator(arg))
                if (entry.is_regular_file()) files.push_back(entry.path());
            std::sort(files.begin(), files.end());
            for (const auto& file : files)
                corpus.push_back(ReadFile(file));
        } else {
            corpus.push_back(ReadFile(arg));
        }
    }
    if (corpus.empty()) corpus.emplace_back();

    const std::string name = std::filesystem::path(argv[0]).filename().string();
    std::snprintf(crashFile, sizeof crashFile, "crash-%s", name.c_str());
    for (const int signal : {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL})
        std::signal(signal, OnCrash);

    for (const std::string& input : corpus)
        Run(input);
    TMutator mutator(seed, dictionary);
    for (long i = 0; i < runs; ++i)
        Run(mutator.Mutate(corpus, maxLength));
    std::printf("%s: %zu corpus inputs and %ld mutated inputs ran, every rule held\n", name.c_str(),
                corpus.size(), runs);
    return 0;
}
