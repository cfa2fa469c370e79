"""kvcam and Python threads: a slow camera call leaves the interpreter to the
other threads, and calls from several threads still reach the cameras whole."""

import threading
import time

import kvcam


def ticks_during(call):
    """Runs `call` while a second thread ticks once a millisecond; returns how
    many ticks that thread made while the call was under way."""
    in_call = threading.Event()
    done = threading.Event()
    ticks = []

    def ticker():
        while not done.is_set():
            if in_call.is_set():
                ticks.append(1)
            time.sleep(0.001)

    thread = threading.Thread(target=ticker)
    thread.start()
    try:
        in_call.set()
        call()
    finally:
        in_call.clear()
        done.set()
        thread.join()
    return len(ticks)


def test_other_threads_run_during_a_long_call(camera):
    # Restoring the factory defaults copies 512 EEPROM bytes, one exchange
    # each: long enough for hundreds of ticks. A call that kept the
    # interpreter lock would allow at most the one or two ticks that slip in
    # before it starts.
    ticks = ticks_during(camera.resetFactoryDefaults)
    assert ticks >= 20, f"the second thread ticked only {ticks} times during the call"


def test_calls_from_two_threads_on_two_cameras(start_sim):
    cams = [kvcam.open(start_sim("--model", "QS-D1024-80-CL-8", "--serial", str(s))) for s in (101, 202)]
    errors = []

    def work(cam, serial, reg_value):
        try:
            for _ in range(40):
                cam.writeRegister(33, reg_value)
                got = cam.readRegister(33)
                if got != reg_value:
                    errors.append(f"camera {serial}: register 33 read {got}, wrote {reg_value}")
                if cam.getSerial() != serial:
                    errors.append(f"camera {serial}: serial read {cam.getSerial()}")
        except Exception as e:  # noqa: BLE001  (any failure is reported)
            errors.append(f"camera {serial}: {e!r}")

    threads = [threading.Thread(target=work, args=(cams[0], 101, 5)),
               threading.Thread(target=work, args=(cams[1], 202, 9))]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    for cam in cams:
        cam.close()
    assert errors == []
