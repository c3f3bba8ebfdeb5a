"""What the tests of the real program share, a module for each thing it
speaks to:

- servers: the runners' private X server, Weston and buses, and the end of
  everything started under them;
- processes: the processes started, as the kernel sees them;
- x_server: the program's windows, read from the X server (Screen);
- window_manager: openbox, the tests' window manager, and the tests that run
  under it;
- xdotool: input sent through the X server as a user sends it;
- accessibility: the program's controls, read from the accessibility tree;
- programs: the program under test, alone or under strace;
- settings: xsettingsd publishing the desktop's settings over XSETTINGS;
- waiting: the one way to wait for something;
- log_reader: a log file read as it grows, with a cursor;
- lesson: the window as designed;
- contrast: every text's contrast, read from a picture of the window;
- icons: the icon's pictures, read without Qt.

Every Python test imports it as `support`: CTest puts tests/ on PYTHONPATH
for each of them, and so does Debian's package test.
"""
