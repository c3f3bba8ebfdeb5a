#!/usr/bin/python3
"""The beep is heard where the platform has no bell of its own (Qt's
offscreen platform has none, like Wayland): a private PulseAudio server whose
only sink writes what it plays into a pipe records the program while a box
refuses a typed key, and records silence while it accepts one. (A null sink's
monitor would lose the start of a short sound: a new stream rewinds the sink,
and the monitor never sees the rewritten part.)

    sound_test.py PATH/TO/beep_probe
"""

import os
import re
import signal
import subprocess
import sys
import tempfile
import threading
import time
import unittest

from support.waiting import poll

PROBE = None  # set from the command line
RATE, CHANNELS = 44100, 2


def wait_for(check, timeout=10.0):
    return bool(poll(check, bool, timeout=timeout, interval=0.05))


class Sound(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory()
        runtime = os.path.join(cls.folder.name, "runtime")
        os.mkdir(runtime, 0o700)
        cls.env = dict(os.environ, XDG_RUNTIME_DIR=runtime, HOME=cls.folder.name,
                       PULSE_SERVER=f"unix:{runtime}/pulse/native", QT_QPA_PLATFORM="offscreen")
        cls.env.pop("DISPLAY", None)
        fifo = os.path.join(cls.folder.name, "probe.fifo")
        cls.server = subprocess.Popen(
            ["pulseaudio", "--daemonize=no", "--exit-idle-time=-1", "-n", "--log-target=stderr",
             f"--load=module-pipe-sink file={fifo} sink_name=probe format=s16le rate={RATE} "
             f"channels={CHANNELS}",
             "--load=module-native-protocol-unix auth-anonymous=1"],
            env=cls.env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL)
        # The sink waits for its pipe to be read: it is read all the time, and
        # kept while a recording is on.
        cls.recording = None
        cls.lock = threading.Lock()
        cls.reader = threading.Thread(target=cls.read_pipe, args=(fifo,), daemon=True)
        pactl = lambda *args: subprocess.run(["pactl", *args], env=cls.env,
                                             capture_output=True).returncode == 0
        if not wait_for(lambda: os.path.exists(fifo) and pactl("info")):
            cls.tearDownClass()
            raise RuntimeError("the private PulseAudio server did not come up")
        cls.reader.start()
        pactl("set-default-sink", "probe")

    @classmethod
    def read_pipe(cls, fifo):
        with open(fifo, "rb") as pipe:
            while chunk := pipe.read(4096):
                with cls.lock:
                    if cls.recording is not None:
                        cls.recording += chunk

    @classmethod
    def tearDownClass(cls):
        cls.server.send_signal(signal.SIGTERM)
        try:
            cls.server.wait(timeout=10)
        except subprocess.TimeoutExpired:
            cls.server.kill()
            cls.server.wait()
        if cls.reader.is_alive():
            cls.reader.join(timeout=10)
        cls.folder.cleanup()

    def loudest(self, what):
        """The largest amplitude (0 to 1) of what the sink played while the
        probe ran."""
        with self.lock:
            type(self).recording = bytearray()
        probe = subprocess.run([PROBE, what], env=self.env, timeout=60, capture_output=True,
                               text=True)
        time.sleep(0.3)
        with self.lock:
            recorded, type(self).recording = bytes(self.recording), None
        self.assertEqual(probe.returncode, 0, probe.stderr)
        if not recorded:
            return 0.0  # the sink wrote nothing: nothing was played
        recording = os.path.join(self.folder.name, f"{what}.raw")
        with open(recording, "wb") as out:
            out.write(recorded)
        stat = subprocess.run(["sox", "-t", "raw", "-r", str(RATE), "-e", "signed", "-b", "16",
                               "-c", str(CHANNELS), recording, "-n", "stat"],
                              capture_output=True, text=True)
        found = re.search(r"Maximum amplitude:\s+([-0-9.e]+)", stat.stderr)
        self.assertIsNotNone(found, stat.stderr)
        return float(found.group(1))

    def test_a_refused_key_is_heard(self):
        loudest = self.loudest("refused")
        print(f"  refused key: maximum amplitude {loudest:.4f}", file=sys.stderr)
        self.assertGreater(loudest, 0.05)

    def test_an_accepted_key_makes_no_sound(self):
        loudest = self.loudest("accepted")
        print(f"  accepted key: maximum amplitude {loudest:.4f}", file=sys.stderr)
        self.assertLess(loudest, 0.003)

    def test_without_a_sound_server_the_refusal_goes_on_in_silence(self):
        quiet = dict(self.env, PULSE_SERVER=f"unix:{self.folder.name}/no-server")
        probe = subprocess.run([PROBE, "refused"], env=quiet, timeout=60, capture_output=True,
                               text=True)
        self.assertEqual(probe.returncode, 0, probe.stderr)
        self.assertEqual(probe.stderr, "", "no error is reported")


if __name__ == "__main__":
    PROBE = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
