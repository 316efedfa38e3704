#pragma once

// Worker threads (ports, devices, services) run Qt's plain UNIX event
// dispatcher instead of the GLib one: a port answering a request then costs
// four system calls instead of ten, since GLib wakes its own loop whenever a
// socket notifier changes or an event is posted within the thread. The GUI
// thread keeps the platform's dispatcher. Call before the application object
// exists; an explicit QT_NO_THREADED_GLIB in the environment is left as it is.

void SelectWorkerEventDispatcher();
