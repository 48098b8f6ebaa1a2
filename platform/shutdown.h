// The one way the program ends: what must be closed (tables, indexes, the
// screen) is registered here and run once, at a confirmed exit or when a
// hang-up or termination signal asks the program to end.
#pragma once

#include <functional>

namespace platform {

using ShutdownAction = std::function<void()>;

// Registers an action; actions run newest first. Returns an id for
// shutdown_unregister.
int shutdown_register(ShutdownAction action);
void shutdown_unregister(int id);

// Runs every registered action once, newest first; later calls do nothing.
void shutdown_run();
// True while shutdown_run is running its actions (nobody can be asked
// anything then).
bool shutdown_running();
// shutdown_run, then ends the process with status.
[[noreturn]] void shutdown_exit(int status);

// Installs the signal dispositions of the whole run: Ctrl+C, Ctrl+\, a
// terminal stop and a broken pipe do nothing; SIGHUP and SIGTERM ask for shutdown; SIGWINCH
// marks a resize. Safe to call more than once.
void signals_install();
// A descriptor that becomes readable when a signal arrived, for poll().
int signal_fd();
// Drains the signal descriptor.
void signal_drain();
// The signal (SIGHUP, SIGTERM) that asked the program to end, or 0.
int shutdown_signal();
// True once after each terminal resize.
bool take_resize();
// Ends the program (shutdown_exit) when a signal asked for it. Every wait
// for a key calls this, so the program ends at a point where no file is
// half written.
void shutdown_check();
// Marks the end as requested, as the signals do (also used when the
// terminal goes away).
void shutdown_request(int sig);

// For tests: forgets every action and request.
void shutdown_reset();

}  // namespace platform
