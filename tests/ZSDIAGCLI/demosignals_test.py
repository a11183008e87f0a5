#!/usr/bin/env python3
"""The demo program ended by a signal at a random moment leaves nothing.

demosignals_test.py DEMO runs "-kvr -v -f" on the demo program DEMO once
whole, then once for each signal that ends a run from outside (an interrupt,
a termination, a dropped session, a quit key, a broken pipe), sent to the
process at a random moment of a run as long as the whole one, and once with
its standard output a pipe that is closed after ten bytes (as "| head -c 10"
does). Each run must end by its signal (or, when the signal came after the
end, with status 0); the temporary folder it was given (TMPDIR) must hold no
simulated tree afterwards, and the output folder only the archive: the old
one or a complete new one, which "-val" accepts. The moments are drawn from
a seed printed first, which VARDEX_TEST_SEED sets.
"""

import os
import random
import resource
import signal
import subprocess
import sys
import tempfile
import time

SIGNALS = (signal.SIGINT, signal.SIGTERM, signal.SIGHUP, signal.SIGQUIT, signal.SIGPIPE)


def clean_start():
    """In the child before the demo starts: no core file, and each signal sent
    at its default disposition and unblocked, whatever the test run inherited
    (nohup ignores SIGHUP, a background job of a non-interactive shell SIGINT
    and SIGQUIT): the tool keeps a signal it finds ignored ignored."""
    resource.setrlimit(resource.RLIMIT_CORE, (0, 0))
    for sent in SIGNALS:
        signal.signal(sent, signal.SIG_DFL)
    signal.pthread_sigmask(signal.SIG_UNBLOCK, SIGNALS)


def check_left(demo, env, tmp, out, what):
    """The failures of what a run left behind, as texts."""
    failures = []
    if os.listdir(tmp):
        failures.append(f"{what}: the temporary folder holds {sorted(os.listdir(tmp))}")
    if sorted(os.listdir(out)) != ["r.zip"]:
        failures.append(f"{what}: the output folder holds {sorted(os.listdir(out))}")
    else:
        valid = subprocess.run([demo, "-val", "-f", os.path.join(out, "r.zip")], env=env,
                               stdout=subprocess.DEVNULL, check=False)
        if valid.returncode != 0:
            failures.append(f"{what}: r.zip does not validate ({valid.returncode})")
    return failures


def main(demo):
    seed = int(os.environ.get("VARDEX_TEST_SEED", str(random.randrange(1 << 30))))
    print(f"seed {seed}")
    moments = random.Random(seed)
    failures = []
    with tempfile.TemporaryDirectory() as top:
        tmp, out = os.path.join(top, "tmp"), os.path.join(top, "out")
        os.mkdir(tmp)
        os.mkdir(out)
        env = dict(os.environ, TMPDIR=tmp)
        command = [demo, "-kvr", "-v", "-f", os.path.join(out, "r.zip")]
        start = time.monotonic()
        whole = subprocess.run(command, env=env, stdout=subprocess.DEVNULL, check=False)
        took = time.monotonic() - start
        if whole.returncode != 0:
            print(f"the whole run exited with {whole.returncode}")
            return 1
        failures += check_left(demo, env, tmp, out, "the whole run")
        for sent in SIGNALS:
            delay = moments.uniform(0, took * 1.1)
            what = f"{sent.name} after {delay:.3f} s"
            run = subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL,
                                   preexec_fn=clean_start)
            time.sleep(delay)
            run.send_signal(sent)
            status = run.wait()
            if status not in (-sent, 0):
                failures.append(f"{what}: ended with {status}")
            failures += check_left(demo, env, tmp, out, what)
        run = subprocess.Popen(command, env=env, stdout=subprocess.PIPE, preexec_fn=clean_start)
        run.stdout.read(10)
        run.stdout.close()
        status = run.wait()
        if status != -signal.SIGPIPE:
            failures.append(f"standard output closed after ten bytes: ended with {status}")
        failures += check_left(demo, env, tmp, out, "standard output closed")
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
