#!/usr/bin/python3
"""Runs an accessibility test against the real AT-SPI stack.

Starts a private D-Bus session bus, the AT-SPI bus launcher (which starts the
accessibility bus) and the AT-SPI registry, then runs the client
(atspi_client.py) with the test program's command line, and stops all of it
afterwards. Needs a display (run it under scripts/xvfb-run-test).

Usage: atspi_run.py <client.py> <program> [args...]
"""
import os
import signal
import subprocess
import sys
import time


def wait_for(predicate, what, seconds=20.0):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if predicate():
            return
        time.sleep(0.1)
    raise SystemExit("timed out waiting for " + what)


def has_owner(env, bus, name):
    r = subprocess.run(["dbus-send", bus, "--dest=org.freedesktop.DBus", "--print-reply",
                        "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner", "string:" + name],
                       env=env, capture_output=True, text=True)
    return r.returncode == 0 and "boolean true" in r.stdout


def main():
    if len(sys.argv) < 3:
        raise SystemExit(__doc__)
    env = dict(os.environ)
    # A private bus: never the user's session, never another test's.
    bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                           stdout=subprocess.PIPE, text=True, env=env, start_new_session=True)
    started = [bus]
    try:
        address = bus.stdout.readline().strip()
        if not address:
            raise SystemExit("dbus-daemon did not print its address")
        env["DBUS_SESSION_BUS_ADDRESS"] = address
        env.pop("AT_SPI_BUS_ADDRESS", None)
        # The launcher starts the accessibility bus at once and marks
        # accessibility as enabled on it.
        launcher = subprocess.Popen(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"],
                                    env=env, start_new_session=True)
        started.append(launcher)

        # Asked by name only once the launcher owns it: a call before would
        # have the session bus start a second launcher of its own.
        wait_for(lambda: has_owner(env, "--session", "org.a11y.Bus"), "the accessibility bus")
        r = subprocess.run(["dbus-send", "--session", "--dest=org.a11y.Bus", "--print-reply",
                            "/org/a11y/bus", "org.a11y.Bus.GetAddress"],
                           env=env, capture_output=True, text=True)
        a11y_address = r.stdout.split('"')[1]
        registry_env = dict(env)
        registry_env["AT_SPI_BUS_ADDRESS"] = a11y_address
        registry = subprocess.Popen(["/usr/libexec/at-spi2-registryd"], env=registry_env,
                                    start_new_session=True)
        started.append(registry)

        wait_for(lambda: has_owner(env, "--bus=" + a11y_address, "org.a11y.atspi.Registry"),
                 "the AT-SPI registry")
        # The Qt program turns its bridge on whatever the desktop says.
        env["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
        env["QT_ACCESSIBILITY"] = "1"
        env["QT_QPA_PLATFORM"] = "xcb"
        client = subprocess.run(["/usr/bin/python3"] + sys.argv[1:], env=env)
        return client.returncode
    finally:
        # The launcher's own bus daemon runs in the launcher's process group.
        for proc in reversed(started):
            if proc.poll() is None:
                try:
                    os.killpg(proc.pid, signal.SIGTERM)
                except ProcessLookupError:
                    pass
        for proc in started:
            try:
                proc.wait(timeout=10)
            except subprocess.TimeoutExpired:
                os.killpg(proc.pid, signal.SIGKILL)
                proc.wait()


if __name__ == "__main__":
    sys.exit(main())
