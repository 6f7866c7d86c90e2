#pragma once

namespace VemraDX::platform::detail {

/// Keeps X's harmless report that an event was sent to a window that no longer exists from
/// ending the process. Call it before SDL opens its X connections: SDL restores the handler it
/// found when it closes them, and only then reads the errors of its last requests. Any thread;
/// the first call installs the filter, later calls do nothing.
///
/// SDL wakes a waiting event loop by sending the loop's window a message from a second
/// connection, so the server may handle that message after the window was destroyed on the
/// first. Xlib's default handler would then exit with 1. Every other error still goes to the
/// handler that was there before.
void FilterLateXEvents();

}  // namespace VemraDX::platform::detail
