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
temporary folder (TMPDIR). With --runs, each row runs N times and the count
of the runs that left something is printed for each.

x86-64 Linux only (the system call numbers); the tracer needs ptrace.
"""

import argparse
import ctypes
import os
import platform
import resource
import signal
import struct
import sys
import tempfile

PTRACE_TRACEME = 0
PTRACE_CONT = 7
PTRACE_DETACH = 17
PTRACE_SYSCALL = 24
PTRACE_SETOPTIONS = 0x4200
PTRACE_GET_SYSCALL_INFO = 0x420E
PTRACE_O_TRACESYSGOOD = 0x01
PTRACE_O_EXITKILL = 0x100000
PTRACE_SYSCALL_INFO_ENTRY = 1
PTRACE_SYSCALL_INFO_EXIT = 2

# x86-64 system call numbers, and where each has its path argument.
SYS_OPENAT, SYS_MKDIR, SYS_MKDIRAT = 257, 83, 258
PATH_ARGUMENT = {SYS_OPENAT: 1, SYS_MKDIR: 0, SYS_MKDIRAT: 1}
O_CREAT, O_EXCL = 0o100, 0o200

SIGNALS = (signal.SIGTRAP, signal.SIGABRT, signal.SIGSYS, signal.SIGSEGV, signal.SIGTERM)
# A fault sent to the sanitized demo would end by the sanitizer's report.
SANITIZER_OPTIONS = "handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_abort=0"

LIBC = ctypes.CDLL(None, use_errno=True)
LIBC.ptrace.restype = ctypes.c_long
LIBC.ptrace.argtypes = (ctypes.c_long, ctypes.c_long, ctypes.c_void_p, ctypes.c_void_p)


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


def start_traced(command, env):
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
    ptrace(PTRACE_SETOPTIONS, pid, None, ctypes.c_void_p(PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL))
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


def left_behind(tmp, out):
    """What a run left in the temporary folder and beside its output file."""
    return sorted(os.listdir(tmp)) + sorted(name for name in os.listdir(out) if name != "r.zip")


def clear(folder):
    for name in os.listdir(folder):
        path = os.path.join(folder, name)
        if os.path.isdir(path) and not os.path.islink(path):
            for root, folders, files in os.walk(path, topdown=False):
                for entry in files:
                    os.unlink(os.path.join(root, entry))
                for entry in folders:
                    os.rmdir(os.path.join(root, entry))
            os.rmdir(path)
        else:
            os.unlink(path)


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
        for program, target in rows:
            for sent in SIGNALS:
                what = f"{os.path.basename(program)}, {sent.name} as its {target} is made"
                left_runs = 0
                for _ in range(options.runs):
                    command = [program, "-kvr", "-f", os.path.join(out, "r.zip")]
                    status, reached = run_aimed(command, env, target, sent)
                    left = left_behind(tmp, out)
                    if not reached:
                        failures.append(f"{what}: never reached (status {status:#x})")
                    elif not os.WIFSIGNALED(status) or os.WTERMSIG(status) != sent:
                        failures.append(f"{what}: ended with status {status:#x}")
                    if left:
                        left_runs += 1
                        if left_runs == 1:
                            failures.append(f"{what}: left {left}")
                    clear(tmp)
                    clear(out)
                if options.runs > 1:
                    print(f"{what}: {left_runs} of {options.runs} runs left something")
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
