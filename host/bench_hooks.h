#pragma once

class QQuickWindow;

// Measuring runs of scripts/bench-app, chosen by WYRMLIGHT_BENCH (unset in
// normal use, and then nothing here runs):
//   first-frame  print "first-frame-ns <CLOCK_MONOTONIC ns>" once the login
//                screen's first frame is on screen, then quit;
//   flood        press the login screen's "Entrar" once its first frame is on
//                screen, then print "frame-ns <ns>" after every frame, and
//                "overlays-started <ns> <count>" and "overlays-up <ns> <0|1>"
//                as the chat screen's overlays start and come and go.
// Times are the monotonic clock in nanoseconds, so a measuring script can
// subtract the moment it started the program.
void installBenchHooks(QQuickWindow& window);
