#pragma once
// What yusuan-cli's exit status tells a script; the usage text and the README list the same codes.

enum class ExitCode {
    Ok = 0,
    Usage = 2,              // the command line is wrong: unknown command, option, name or value
    NoResult = 3,           // nothing found, an input or file refused, or no result computed
    DesignChecksFailed = 4, // computed, but segments fail the design checks (listed on stderr)
};

inline int exitStatus(ExitCode code) { return static_cast<int>(code); }
