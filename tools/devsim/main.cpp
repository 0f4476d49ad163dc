// devsim: a simulated processor for trying the program out without hardware.
// It serves TCP on a loopback address and/or a pseudo-terminal, prints one
// line per frame received and reply sent, and runs until interrupted.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include <unistd.h>

#include "DeviceCore.h"
#include "PtyPort.h"
#include "TcpServer.h"

namespace {

// This flag is set only by OnSignal. Because it is volatile sig_atomic_t, the write from the
// handler and the read in main's loop are well defined.
volatile std::sig_atomic_t g_quit = 0;

void OnSignal(int)
{
    g_quit = 1;
}

void PrintHelp()
{
    std::printf(
        "Usage: devsim [options]\n"
        "A simulated audio processor for testing the control program.\n"
        "\n"
        "  --help                 show this text\n"
        "  --tcp ADDRESS:PORT     serve TCP (the WiFi module); ADDRESS must be in 127.0.0.0/8\n"
        "                         (default 127.0.0.1:8899 when neither --tcp nor --pty is given);\n"
        "                         PORT 0 takes any free port\n"
        "  --port-file FILE       once serving TCP, write the port's number to FILE\n"
        "  --pty                  serve a pseudo-terminal (the serial link) and print its path\n"
        "  --outputs 6|8          output count and matching identity (default 8)\n"
        "  --identity TEXT        report this identity instead (e.g. an old or foreign device);\n"
        "                         a known model name also sets the output count\n"
        "  --password XXXXXX      a protected device: this password (up to 6 characters), switch on\n"
        "  --fault FAULT          misbehave; FAULT is MODE[,count=N][,delay=MS][,piece=N]\n"
        "                         [,cmd=C][,type=T][,item=I][,slot=S] (-1 or absent = any);\n"
        "                         count -1 (default) = every matching frame. MODE is one of:\n"
        "                         delay silence retry-once retry-always bad-checksum\n"
        "                         empty-payload split merged drop wrong-command oversized\n"
        "                         garbage checksum-mismatch no-restart restart-at-once\n"
        "  --erase-delay MS       firmware update: the loader's erase takes this long (default 1000)\n"
        "  --identity-after-update TEXT  the identity reported after a completed firmware update\n"
        "  --retry-bad-frames     answer frames with a bad checksum with a retry (default: silence)\n"
        "  --quiet                do not print frames\n"
        "\n"
        "Example: devsim --tcp 127.0.0.1:8899 --fault delay,delay=300,type=9,item=3\n");
}

// Parses the whole text as a long in base 0, so "0x10" and "16" both give 16 and "010" gives 8.
// Trailing characters or an empty text fail.
bool ParseInt(const std::string& text, long& value)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    value = std::strtol(text.c_str(), &end, 0);
    return end && *end == '\0';
}

bool ParseFault(const std::string& text, devsim::Fault& fault, std::string& error)
{
    std::vector<std::string> parts;
    size_t start = 0;
    // The loop splits on every comma and keeps empty pieces: "delay,,x" gives delay, an empty
    // piece and x. The last piece is pushed after the loop, so parts always has at least one
    // entry.
    for (size_t comma; (comma = text.find(',', start)) != std::string::npos; start = comma + 1)
        parts.push_back(text.substr(start, comma - start));
    parts.push_back(text.substr(start));
    // The first piece names the mode. The rest are key=value options applied in order, so a
    // repeated key keeps its last value.
    if (!devsim::ParseFailureMode(parts[0].c_str(), fault.mode)) {
        error = "unknown fault mode \"" + parts[0] + "\"";
        return false;
    }
    for (size_t i = 1; i < parts.size(); ++i) {
        size_t eq = parts[i].find('=');
        long v = 0;
        // The value is everything after the first '=': "cmd=0xA2" sets the command filter to 162,
        // while "delay=" fails as an empty number.
        if (eq == std::string::npos || !ParseInt(parts[i].substr(eq + 1), v)) {
            error = "bad fault option \"" + parts[i] + "\"";
            return false;
        }
        std::string key = parts[i].substr(0, eq);
        // A negative delay or a piece size of 0 falls through to the error. Count and the filters
        // take any number, including -1.
        if (key == "count")
            fault.count = int(v);
        else if (key == "delay" && v >= 0)
            fault.delayMs = uint32_t(v);
        else if (key == "piece" && v > 0)
            fault.pieceSize = size_t(v);
        else if (key == "cmd")
            fault.filter.command = int(v);
        else if (key == "type")
            fault.filter.type = int(v);
        else if (key == "item" || key == "channel")
            fault.filter.channel = int(v);
        else if (key == "slot")
            fault.filter.slot = int(v);
        else {
            error = "bad fault option \"" + parts[i] + "\"";
            return false;
        }
    }
    return true;
}

// Writes the port's number through a temporary file renamed into place, so a
// reader polling for FILE never sees it half written.
bool WritePortFile(const std::string& path, uint16_t port, std::string& error)
{
    // The temporary file sits beside the target, so the rename stays on one file system and
    // replaces the target in one step.
    const std::string temp = path + ".tmp";
    std::FILE* f = std::fopen(temp.c_str(), "w");
    if (!f) {
        error = "cannot write " + temp + ": " + std::strerror(errno);
        return false;
    }
    // fprintf returns the number of characters written: port 8899 writes "8899\n" and returns 5.
    const bool written = std::fprintf(f, "%u\n", unsigned(port)) > 0;
    // fclose runs first, so buffered output is flushed and checked before the rename. On any
    // failure the temporary file is removed and the target is left as it was.
    if (std::fclose(f) != 0 || !written || std::rename(temp.c_str(), path.c_str()) != 0) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

// Every usage or start-up error exits with status 2 after one line on stderr.
int Fail(const std::string& message)
{
    std::fprintf(stderr, "devsim: %s (see --help)\n", message.c_str());
    return 2;
}

} // namespace

// Parses every option first, then configures the core, starts the requested adapters and waits for
// SIGINT or SIGTERM.
int main(int argc, char** argv)
{
    std::string tcp;
    std::string portFile;
    bool pty = false;
    bool quiet = false;
    bool retryBad = false;
    int outputs = 8;
    std::string identity;
    std::string password;
    bool protect = false;
    std::vector<devsim::Fault> faults;
    // -1 means no --erase-delay was given, so the core keeps its own setting.
    long eraseDelay = -1;
    std::string identityAfterUpdate;

    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Takes the next argument as the option's value and advances i; returns false when the
        // option is the last argument.
        auto value = [&](std::string& out) {
            if (i + 1 >= argc)
                return false;
            out = argv[++i];
            return true;
        };
        std::string v;
        if (a == "--help" || a == "-h") {
            PrintHelp();
            return 0;
        } else if (a == "--tcp") {
            if (!value(tcp))
                return Fail("--tcp needs ADDRESS:PORT");
        } else if (a == "--port-file") {
            // An empty name is refused because an empty portFile later means no port file.
            if (!value(portFile) || portFile.empty())
                return Fail("--port-file needs a file name");
        } else if (a == "--pty") {
            pty = true;
        } else if (a == "--outputs") {
            if (!value(v) || (v != "6" && v != "8"))
                return Fail("--outputs takes 6 or 8");
            outputs = std::atoi(v.c_str());
        } else if (a == "--identity") {
            if (!value(identity))
                return Fail("--identity needs a text");
        } else if (a == "--password") {
            if (!value(password) || password.empty() || password.size() > 6)
                return Fail("--password takes 1 to 6 characters");
            protect = true;
        } else if (a == "--fault") {
            devsim::Fault f;
            std::string error;
            if (!value(v))
                return Fail("--fault needs a mode");
            if (!ParseFault(v, f, error))
                return Fail(error);
            faults.push_back(f);
        } else if (a == "--erase-delay") {
            // ParseInt also takes hex, so "0x3E8" is 1000 ms. The range check keeps the cast to
            // uint32_t below exact.
            if (!value(v) || !ParseInt(v, eraseDelay) || eraseDelay < 0 || eraseDelay > 600000)
                return Fail("--erase-delay takes 0 to 600000 ms");
        } else if (a == "--identity-after-update") {
            if (!value(identityAfterUpdate))
                return Fail("--identity-after-update needs a text");
        } else if (a == "--retry-bad-frames") {
            retryBad = true;
        } else if (a == "--quiet") {
            quiet = true;
        } else {
            return Fail("unknown option \"" + a + "\"");
        }
    }
    // The WiFi module's own port on loopback unless told otherwise.
    if (tcp.empty() && !pty)
        tcp = "127.0.0.1:8899";
    // TCP is defaulted before this check, so the port file is refused only when --pty alone was
    // given.
    if (!portFile.empty() && tcp.empty())
        return Fail("--port-file goes with --tcp");

    // All settings reach the core before any adapter starts, so no frame is answered with a
    // partial configuration.
    devsim::DeviceCore core(outputs);
    if (!identity.empty())
        core.SetIdentity(identity);
    if (protect)
        core.SetPassword(password, true);
    for (const auto& f : faults)
        core.AddFault(f);
    core.SetRetryOnBadFrame(retryBad);
    if (eraseDelay >= 0)
        core.SetEraseDelayMs(uint32_t(eraseDelay));
    core.SetIdentityAfterUpdate(identityAfterUpdate);
    // The TCP and pty threads trace through the same core, and the mutex keeps their lines from
    // interleaving. printMutex is declared before server and port, so it outlives their threads.
    std::mutex printMutex;
    if (!quiet)
        core.SetTrace([&](const std::string& line) {
            std::lock_guard lock(printMutex);
            std::printf("%s\n", line.c_str());
            std::fflush(stdout);
        });

    devsim::TcpServer server(core);
    if (!tcp.empty()) {
        size_t colon = tcp.rfind(':');
        long port = 0;
        // The range check keeps the cast to uint16_t exact, so 65536 is refused rather than
        // wrapping to 0.
        if (colon == std::string::npos || !ParseInt(tcp.substr(colon + 1), port) || port < 0 || port > 65535)
            return Fail("--tcp needs ADDRESS:PORT, e.g. 127.0.0.1:8899");
        std::string error;
        if (!server.Start(tcp.substr(0, colon), uint16_t(port), &error))
            return Fail(error);
        // Printing server.Port() rather than the requested number shows the port actually bound
        // when 0 was given.
        std::printf("listening on %s:%u\n", tcp.substr(0, colon).c_str(), unsigned(server.Port()));
        std::fflush(stdout);
        // The file is written only after the socket listens, so a reader that finds it can connect
        // at once.
        if (!portFile.empty() && !WritePortFile(portFile, server.Port(), error))
            return Fail(error);
    }
    // The port is built even without --pty so shutdown can call Close unconditionally. On a port
    // never opened, Close finds no thread and no descriptors.
    devsim::PtyPort port(core);
    if (pty) {
        std::string error;
        if (!port.Open(&error))
            return Fail("cannot open a pseudo-terminal: " + error);
        std::printf("serial port: %s\n", port.SlavePath().c_str());
    }
    // The snapshot is taken after all setters, so the banner shows the identity and output count
    // the device will report.
    const devsim::DeviceState state = core.Snapshot();
    std::printf("device: %d outputs, %s%s; Ctrl+C ends\n", state.m_outputs, state.m_identity.c_str(),
                protect ? ", password protected" : "");
    for (const auto& f : faults)
        std::printf("fault: %s\n", devsim::FailureModeName(f.mode));
    std::fflush(stdout);

    // The handlers are installed only after start-up, so a signal that arrives earlier gets the
    // default action.
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    // The handler only sets the flag, and this loop notices it within about 100 ms.
    while (!g_quit)
        ::usleep(100 * 1000);
    // Both stops join their threads, so no trace line can follow "stopped".
    server.Stop();
    port.Close();
    std::printf("stopped\n");
    return 0;
}
