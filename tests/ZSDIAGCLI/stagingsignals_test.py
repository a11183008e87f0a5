#!/usr/bin/env python3
"""A signal sent exactly as a name is made leaves nothing behind.

stagingsignals_test.py [--runs N] [--demo DEMO] [--tool VARDEX] runs
"-kvr -f" on the demo program DEMO and on the tool VARDEX (on this machine's
own system: it stages its file before it touches any device) under a
tracer, which stops each run at the return of the system call that makes a
name: the exclusive open of the staged file (<name>.tmp<pid>-<hex>), and the
demo's making of its simulated tree. There the tracer sends the run a signal
and lets it go on, so that the signal is pending as the call returns, before
the program's next instruction: a trap, an abort, a bad system call and a
fault (the signals a thread raises itself, which a mask of the signals sent
from outside leaves out), and a termination. Each run must end by its signal
and leave neither a temporary file in the output folder nor a tree in the
temporary folder (TMPDIR).

Two rows more hold a removal under way: as the demo's staged file has been
renamed over its target, the tracer sends a termination to two of the
demo's threads that deflate its archive's members (idle then, and alive
until the run lets go of its report), and stops the one whose handler
walks the simulated tree at its fifth removal of a name there. The rest
goes on until the main thread, which removes the tree as it returns, waits
(for that removal, or for a thread's end); then the removal goes on. In the second row the signal
goes to one thread, and an interrupt to that same thread as it is held.
Neither the main thread's end nor the second signal may end the run while
the removal is half done: each run must end by a signal sent and leave
nothing. (A handler of the second signal on the held thread would wait for
its own removal: a wait there fails the row at once.)

With --runs, each row runs N times and the count of the runs that left
something is printed for each.

x86-64 Linux only (the system call numbers); the tracer needs ptrace.
"""

import argparse
import ctypes
import os
import platform
import resource
import shutil
import signal
import struct
import sys
import tempfile

PTRACE_TRACEME = 0
PTRACE_CONT = 7
PTRACE_DETACH = 17
PTRACE_SYSCALL = 24
PTRACE_SETOPTIONS = 0x4200
PTRACE_GETEVENTMSG = 0x4201
PTRACE_GET_SYSCALL_INFO = 0x420E
PTRACE_O_TRACESYSGOOD = 0x01
PTRACE_O_TRACECLONE = 0x08
PTRACE_O_EXITKILL = 0x100000
PTRACE_EVENT_CLONE = 3
WALL = 0x40000000
PTRACE_SYSCALL_INFO_ENTRY = 1
PTRACE_SYSCALL_INFO_EXIT = 2

# x86-64 system call numbers, and where each has its path argument.
SYS_OPENAT, SYS_MKDIR, SYS_MKDIRAT = 257, 83, 258
SYS_SCHED_YIELD, SYS_FUTEX, SYS_RENAMEAT, SYS_RENAMEAT2 = 24, 202, 264, 316
SYS_UNLINKAT, SYS_TGKILL = 263, 234
FUTEX_WAIT, FUTEX_WAIT_BITSET, FUTEX_COMMAND = 0, 9, 0x7F
PATH_ARGUMENT = {SYS_OPENAT: 1, SYS_MKDIR: 0, SYS_MKDIRAT: 1}
O_CREAT, O_EXCL = 0o100, 0o200

SIGNALS = (signal.SIGTRAP, signal.SIGABRT, signal.SIGSYS, signal.SIGSEGV, signal.SIGTERM)
# A fault sent to the sanitized demo would end by the sanitizer's report.
SANITIZER_OPTIONS = "handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_abort=0"

# The removal's rows: the walk is held at this removal of a name in the tree.
HELD_AT_REMOVAL = 5
# The name of the threads the removal's rows send their signals to.
DEFLATE_THREAD = "vardex-deflate"
# Only catches a hang of a held run, and is generous.
HELD_RUN_LIMIT = 120

LIBC = ctypes.CDLL(None, use_errno=True)
LIBC.ptrace.restype = ctypes.c_long
LIBC.ptrace.argtypes = (ctypes.c_long, ctypes.c_long, ctypes.c_void_p, ctypes.c_void_p)
LIBC.syscall.restype = ctypes.c_long


def ptrace(request, pid, address=None, data=None):
    result = LIBC.ptrace(request, pid, address, data)
    if result == -1:
        error = ctypes.get_errno()
        raise OSError(error, f"ptrace {request:#x}: {os.strerror(error)}")
    return result


def syscall_info(pid):
    """The stop's system call: ("entry", number, arguments) or ("exit",
    return value)."""
    buffer = ctypes.create_string_buffer(128)
    ptrace(PTRACE_GET_SYSCALL_INFO, pid, ctypes.c_void_p(len(buffer)), buffer)
    op = buffer.raw[0]
    if op == PTRACE_SYSCALL_INFO_ENTRY:
        number, *arguments = struct.unpack_from("<Q6Q", buffer.raw, 24)
        return ("entry", number, arguments)
    if op == PTRACE_SYSCALL_INFO_EXIT:
        return ("exit", struct.unpack_from("<q", buffer.raw, 24)[0])
    return ("other",)


def read_path(pid, address):
    """The null-terminated path at address in the stopped process."""
    data = b""
    with open(f"/proc/{pid}/mem", "rb", buffering=0) as memory:
        while b"\0" not in data and len(data) < 4096:
            chunk = os.pread(memory.fileno(), 256, address + len(data))
            if not chunk:
                break
            data += chunk
    return data.split(b"\0", 1)[0].decode(errors="replace")


def aims_at(target, pid, number, arguments):
    """Whether the system call entered makes the name the row aims at."""
    if number not in PATH_ARGUMENT:
        return False
    name = os.path.basename(read_path(pid, arguments[PATH_ARGUMENT[number]]))
    if target == "tree":
        return number != SYS_OPENAT and name.startswith("vardex-fakefs-")
    return (number == SYS_OPENAT and f".tmp{pid}-" in name
            and arguments[2] & (O_CREAT | O_EXCL) == O_CREAT | O_EXCL)


def start_traced(command, env, options=PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL):
    """The command started as a traced child, stopped after its exec."""
    pid = os.fork()
    if pid == 0:
        try:
            resource.setrlimit(resource.RLIMIT_CORE, (0, 0))
            for sent in SIGNALS:
                signal.signal(sent, signal.SIG_DFL)
            signal.pthread_sigmask(signal.SIG_UNBLOCK, SIGNALS)
            devnull = os.open(os.devnull, os.O_RDWR)
            for descriptor in (0, 1, 2):
                os.dup2(devnull, descriptor)
            if LIBC.ptrace(PTRACE_TRACEME, 0, None, None) != 0:
                os._exit(126)
            os.execve(command[0], command, env)
        finally:
            os._exit(127)
    _, status = os.waitpid(pid, 0)
    if not os.WIFSTOPPED(status):
        raise OSError(f"{command[0]} did not stop at its start under the tracer ({status:#x})")
    ptrace(PTRACE_SETOPTIONS, pid, None, ctypes.c_void_p(options))
    return pid


def run_aimed(command, env, target, sent):
    """Runs command, sending sent as the name aimed at is made. Answers the
    run's wait status and whether the name was reached."""
    pid = start_traced(command, env)
    aimed = False
    ptrace(PTRACE_SYSCALL, pid)
    while True:
        _, status = os.waitpid(pid, 0)
        if os.WIFEXITED(status) or os.WIFSIGNALED(status):
            return status, False
        stop = os.WSTOPSIG(status)
        if stop != signal.SIGTRAP | 0x80:
            ptrace(PTRACE_SYSCALL, pid, None, ctypes.c_void_p(stop))
            continue
        info = syscall_info(pid)
        if info[0] == "entry":
            aimed = aims_at(target, pid, info[1], info[2])
        elif info[0] == "exit" and aimed and info[1] >= 0:
            # Pending as the call returns: it arrives before the next
            # instruction.
            os.kill(pid, sent)
            ptrace(PTRACE_DETACH, pid)
            _, status = os.waitpid(pid, 0)
            return status, True
        ptrace(PTRACE_SYSCALL, pid)


def thread_name(pid, thread):
    """The thread's name; "" where it has ended."""
    try:
        with open(f"/proc/{pid}/task/{thread}/comm") as comm:
            return comm.read().strip()
    except OSError:
        return ""


def is_commit_rename(pid, number, arguments):
    """Whether the system call entered renames the staged file over its
    target."""
    return (number in (SYS_RENAMEAT, SYS_RENAMEAT2)
            and f".tmp{pid}-" in os.path.basename(read_path(pid, arguments[1])))


def is_wait(number, arguments):
    """Whether the system call entered waits for another thread: a spin that
    yields the processor, or a futex wait (a lock's, or a thread's end)."""
    return number == SYS_SCHED_YIELD or (
        number == SYS_FUTEX and arguments[1] & FUTEX_COMMAND in (FUTEX_WAIT, FUTEX_WAIT_BITSET))


class HeldRun:
    """A run of the demo whose every thread is traced; see run_held."""

    def __init__(self, command, env, second):
        self.second = second
        self.pid = start_traced(command, env, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL
                                | PTRACE_O_TRACECLONE)
        self.threads = {self.pid}
        self.started = {self.pid}  # past the stop a new thread starts with
        self.renaming = False  # the main thread stopped entering the rename
        self.sent = []  # (thread, signal)
        self.remover = None  # the thread whose handler walks the tree
        self.removals = 0
        self.held = False  # the removal held now
        self.was_held = False
        self.main_stopped = False
        self.main_waited = False
        self.self_wait = False

    def resume(self, thread, signal_number=0):
        # Until the rename, the main thread's calls are traced only; from
        # then on, also those of the threads sent a signal, but the main
        # thread's only until it has waited.
        traced = (not self.main_waited if thread == self.pid
                  else any(thread == sent for sent, _ in self.sent))
        try:
            ptrace(PTRACE_SYSCALL if traced else PTRACE_CONT, thread, None,
                   ctypes.c_void_p(signal_number))
        except ProcessLookupError:
            pass  # ended meanwhile, with the process

    def at_rename(self):
        """Sends the termination; false where there are too few threads."""
        # The threads that deflate the archive's members wait, idle, until
        # the run lets go of its report, after the rename: a signal reaches
        # them. Another thread may be ending as the file is renamed (the
        # report thread, seen to end, is waited for only after it), and a
        # signal sent to a thread that is ending is lost.
        others = sorted(thread for thread in self.threads - {self.pid}
                        if thread_name(self.pid, thread) == DEFLATE_THREAD)
        if len(others) < 2:
            return False
        self.sent = [(others[0], signal.SIGTERM)]
        if self.second == "bystander":
            self.sent.append((others[1], signal.SIGTERM))
        for thread, sent in self.sent:
            LIBC.syscall(SYS_TGKILL, self.pid, thread, sent)
        # The main thread stays stopped until a handler has begun the walk.
        self.main_stopped = True
        return True

    def at_removal(self, thread):
        """Holds the walk at its removal HELD_AT_REMOVAL; answers whether it
        is held there."""
        self.remover = thread
        self.removals += 1
        if self.removals < HELD_AT_REMOVAL:
            return False
        self.held = self.was_held = True
        if self.second == "same thread":
            LIBC.syscall(SYS_TGKILL, self.pid, thread, signal.SIGINT)
            self.sent.append((thread, signal.SIGINT))
        self.main_stopped = False
        self.resume(self.pid)
        return True

    def at_call(self, thread):
        """A system call's stop; answers whether the thread stays stopped."""
        info = syscall_info(thread)
        if thread == self.pid:
            if info[0] == "entry":
                self.renaming = not self.sent and is_commit_rename(thread, info[1], info[2])
                if self.held and is_wait(info[1], info[2]):
                    self.held = False
                    self.main_waited = True
                    self.resume(self.remover)
            elif info[0] == "exit" and self.renaming and info[1] == 0 and self.at_rename():
                return True
            return self.main_stopped
        if info[0] != "entry":
            return False
        if info[1] == SYS_UNLINKAT and not self.was_held and self.remover in (None, thread):
            return self.at_removal(thread)
        if thread == self.remover and self.main_waited and info[1] == SYS_SCHED_YIELD:
            self.self_wait = True
        return False

    def run(self):
        """Answers the run's wait status, whether the removal was held, and
        whether the held thread waited (for its own removal)."""
        self.resume(self.pid)
        while not self.self_wait:
            thread, status = os.waitpid(-1, WALL)
            if os.WIFEXITED(status) or os.WIFSIGNALED(status):
                self.threads.discard(thread)
                if thread == self.pid:
                    return status, self.was_held, False
                continue
            stop = os.WSTOPSIG(status)
            if status >> 8 == signal.SIGTRAP | PTRACE_EVENT_CLONE << 8:
                new = ctypes.c_ulong()
                ptrace(PTRACE_GETEVENTMSG, thread, None, ctypes.byref(new))
                self.threads.add(new.value)
            elif stop == signal.SIGSTOP and thread not in self.started:
                self.started.add(thread)
                self.threads.add(thread)
            elif stop == signal.SIGTRAP | 0x80:
                try:
                    if self.at_call(thread):
                        continue
                except ProcessLookupError:
                    continue
            else:
                self.resume(thread, stop)
                continue
            self.resume(thread)
        os.kill(self.pid, signal.SIGKILL)
        while os.waitpid(-1, WALL)[0] != self.pid:
            pass
        return None, True, True


def run_held(command, env, second):
    """Runs command holding the removal of the demo's tree by a handler, a
    second signal sent to a second bystander or to the held thread. Answers
    the run's wait status, whether the removal was held, and what else went
    wrong (None: nothing)."""

    def too_long(*_):
        raise TimeoutError()

    run = HeldRun(command, env, second)
    previous = signal.signal(signal.SIGALRM, too_long)
    signal.alarm(HELD_RUN_LIMIT)
    try:
        status, held, self_wait = run.run()
        return status, held, "the held thread waits for its own removal" if self_wait else None
    except TimeoutError:
        os.kill(run.pid, signal.SIGKILL)
        while os.waitpid(-1, WALL)[0] != run.pid:
            pass
        return None, True, f"still running after {HELD_RUN_LIMIT} s"
    finally:
        signal.alarm(0)
        signal.signal(signal.SIGALRM, previous)


def left_behind(tmp, out):
    """What a run left in the temporary folder and beside its output file."""
    return sorted(os.listdir(tmp)) + sorted(name for name in os.listdir(out) if name != "r.zip")


def clear(folder):
    for name in os.listdir(folder):
        path = os.path.join(folder, name)
        if os.path.isdir(path) and not os.path.islink(path):
            shutil.rmtree(path)  # links removed, not followed
        else:
            os.unlink(path)


def run_row(what, runs, run_once, ends, tmp, out, failures):
    """Runs a row runs times: run_once answers a run's wait status, whether
    it reached its moment and what else went wrong (None: nothing); the run
    must end by one of the signals ends and leave nothing."""
    left_runs = 0
    for _ in range(runs):
        status, reached, problem = run_once()
        left = left_behind(tmp, out)
        if problem is not None:
            failures.append(f"{what}: {problem}")
        elif not reached:
            failures.append(f"{what}: never reached (status {status:#x})")
        elif not os.WIFSIGNALED(status) or os.WTERMSIG(status) not in ends:
            failures.append(f"{what}: ended with status {status:#x}")
        if left:
            left_runs += 1
            if left_runs == 1:
                failures.append(f"{what}: left {left}")
        clear(tmp)
        clear(out)
    if runs > 1:
        print(f"{what}: {left_runs} of {runs} runs left something")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--runs", type=int, default=1)
    parser.add_argument("--demo")
    parser.add_argument("--tool")
    options = parser.parse_args()
    if platform.machine() != "x86_64":
        print("left out: the tracer knows the system calls of x86-64 only")
        return 0
    rows = []
    if options.demo is not None:
        rows += [(options.demo, "tree"), (options.demo, "file")]
    if options.tool is not None:
        rows.append((options.tool, "file"))
    failures = []
    with tempfile.TemporaryDirectory() as tmp, tempfile.TemporaryDirectory() as out:
        env = dict(os.environ, TMPDIR=tmp)
        for variable in ("ASAN_OPTIONS", "UBSAN_OPTIONS"):
            env[variable] = ":".join(filter(None, (env.get(variable), SANITIZER_OPTIONS)))

        def command(program):
            return [program, "-kvr", "-f", os.path.join(out, "r.zip")]

        for program, target in rows:
            for sent in SIGNALS:
                run_row(f"{os.path.basename(program)}, {sent.name} as its {target} is made",
                        options.runs,
                        lambda: (*run_aimed(command(program), env, target, sent), None),
                        {sent}, tmp, out, failures)
        # The leak check stops the threads under a tracer of its own, which
        # it cannot be while this one holds on: off for the held runs.
        held_env = dict(env, ASAN_OPTIONS=":".join(filter(None, (env.get("ASAN_OPTIONS"),
                                                                "detect_leaks=0"))))
        for second, to in (("bystander", "a second bystander"), ("same thread", "its thread")):
            if options.demo is None:
                break
            run_row(f"{os.path.basename(options.demo)}, the tree's removal held, a second "
                    f"signal to {to}", options.runs,
                    lambda: run_held(command(options.demo), held_env, second),
                    {signal.SIGTERM} | ({signal.SIGINT} if second == "same thread" else set()),
                    tmp, out, failures)
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
