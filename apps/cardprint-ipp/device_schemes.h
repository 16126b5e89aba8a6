// The device schemes a card printer is reached by, registered with PAPPL so its "add printer" and device
// lists offer them: "sim:" (the virtual printer of this process), "sim:unix:PATH" (a virtual printer
// served on a Unix socket) and "usblp:/dev/usb/lpN" (a USB printer through the usblp driver). Jobs reach
// the device through the platform's spooler and port, not through PAPPL: opening only checks that the
// device is there.
#pragma once

namespace cardipp {

void RegisterDeviceSchemes();

}  // namespace cardipp
