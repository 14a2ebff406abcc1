#pragma once
/// Background work of the window (analyses of restored photos, thumbnails, leftover reads) waits
/// until the window's first frame is on screen, and then runs below the UI's priority: on a machine
/// with two cores it would otherwise share them with the drawing of the first frame and of scrolled
/// rows.

#include <QThreadPool>

namespace clarvo::background {

/// From now on, work that calls `enter` waits until `release` (or until a bound of a few seconds has
/// passed, so a window that never draws cannot hold it for good). Nothing waits unless this is called.
void hold();
/// Lets waiting and later work run. Safe from any thread, also when nothing is held.
void release();
/// Whether work would wait now.
bool held();

/// Called by a background task before its work: waits while held, then lowers the calling thread's
/// priority below the UI's (once per thread).
void enter();

/// Sets a pool's threads below the UI's priority where the platform maps QThread priorities.
void lowerPriority(QThreadPool& pool);

}  // namespace clarvo::background
