"""What the tests of the real program share: starting and ending the servers
it runs on (servers), the one way to wait for something (waiting), running the
program under test (programs), reading and driving its windows (windows),
reading every text's contrast from a picture of the window (contrast) and
reading the icon's pictures without Qt (icons).

Every Python test imports it as `support`: CTest puts tests/ on PYTHONPATH
for each of them, and so does Debian's package test.
"""
