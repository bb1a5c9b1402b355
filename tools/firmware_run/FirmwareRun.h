#pragma once
// One print by a host program on a real firmware simulator, through the damage
// relay, with everything the three sides logged: the host's output lines, every
// line on the wire both ways (relay log) and every line the firmware executed or
// rejected (its EXECUTED_LOG). Used by the simulator tests and the benchmark.
//
// Times are milliseconds on the monotonic clock, which the relay uses too.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

enum class Firmware { Sprinter, Teacup };
const char* FirmwareName(Firmware firmware);

// Where the simulators (build.sh's OUTDIR) and the relay program are.
struct SimulatorTools {
    std::string simulatorDir;
    std::string relayProgram;
    bool Present(std::string* whyNot = nullptr) const;
};

struct RunOptions {
    Firmware firmware = Firmware::Sprinter;
    double damageFraction = 0;       // share of host lines damaged on the way
    double replyDamageFraction = 0;  // share of the firmware's reply lines damaged on the way
    uint64_t seed = 1;
    // The host's command line; "{port}" in an argument becomes the port to open.
    std::vector<std::string> host;
    int timeoutMs = 120000;  // the host is killed after this long
    // When set: once the firmware's log shows this line executed, the firmware
    // is killed (SIGKILL) and the host's port stays open.
    std::optional<long> killFirmwareAtLine;
    // What dies instead at that line: the host (SIGKILL), or the relay, which
    // closes the host's port (a lost connection) while the firmware lives on.
    enum class Victim { Firmware, Host, Relay };
    Victim victim = Victim::Firmware;
    // After that kill the host gets this long, whatever is left of timeoutMs.
    int timeoutAfterKillMs = 45000;
    // Sprinter's simulated clock against the wall clock: 0 runs it as fast as
    // the machine can, 1 in real time.
    int sprinterSpeedFactor = 0;
    // The relay carries the host's bytes at this baud rate (0: as fast as the pty).
    long linkBaud = 0;
};

struct TimedLine {
    double ms = 0;
    std::string text;
};

// A line of the relay log.
struct WireEvent {
    // 'H' host line, 'D' damaged host line, 'P' piece, 'F' firmware line, 'R' damaged firmware line,
    // 'Q' firmware piece, 'X' firmware gone, 'L' dropped
    char kind = 0;
    double ms = 0;
    std::string text;  // escaped as in the log; without the line end
    bool FromHost() const { return kind == 'H' || kind == 'D' || kind == 'P' || kind == 'L'; }
};

// A line of the EXECUTED_LOG.
struct ExecEntry {
    bool executed = false;  // EXEC (else REJECT)
    std::optional<long> number;
    std::string text;
};

struct RunRecord {
    bool started = false;
    std::string failure;  // why the run could not be made
    int exitCode = -1;    // of the host; -1 when it was killed
    bool timedOut = false;
    double startMs = 0, endMs = 0;
    std::optional<double> killMs;
    std::vector<TimedLine> hostOut, hostErr;
    std::vector<WireEvent> wire;
    std::vector<ExecEntry> exec;
    std::string simulatorSummary;  // the simulator's last line on stderr
};

// Starts the relay between firmwarePort and a new pty behind the symlink
// hostLink, logging to wireLog; returns its PID, or -1 with the reason.
int StartRelay(const std::string& relayProgram, const std::string& firmwarePort, const std::string& hostLink,
               double damageFraction, uint64_t seed, const std::string& wireLog, std::string& error,
               long baud = 0, double replyDamageFraction = 0);
// SIGTERM, and SIGKILL when that did not end it within 2 s; then reaped.
void StopProcess(int pid);

// Runs the print in workDir (the host's working folder; the logs go there too).
RunRecord RunOnSimulator(const SimulatorTools& tools, const RunOptions& options, const std::string& workDir);

// Reads the wire log, the executed log and the simulator's summary that a run
// left in workDir into record.
void ReadRunLogs(const std::string& workDir, RunRecord& record);

double MonotonicMs();
