"""Shared by the bench/run_*.sh scripts: figures from Google Benchmark's JSON
output as pairs of ours and a plain tool's run on the same data, timed one
after the other in the same iteration, summed up as minimum and median and
the ratio of the medians (the figure the goals are stated in), with what the
runs met beside them: the threads ours planned with and what the pool judged
them by (the processors it may use, a quota, how busy other programs kept
them), the runnable threads of the machine and the load average."""
import json
import statistics

SCALE = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1000.0}


def load(path):
    """The timed iterations (no aggregates) of a --benchmark_out JSON file."""
    return [b for b in json.load(open(path))["benchmarks"] if b.get("run_type") == "iteration"]


def named(runs, name):
    """The runs of one benchmark: name as in the source with its arguments
    ("BM_SearchPass/1"), without the /iterations: and /real_time parts."""
    def base(b):
        parts = [p for p in b["run_name"].split("/") if not p.startswith(("iterations:", "repeats:", "real_time",
                                                                            "manual_time"))]
        return "/".join(parts)
    return [b for b in runs if base(b) == name]


def real_ms(b):
    return b["real_time"] * SCALE[b["time_unit"]]


class PairList(list):
    """(ours, reference) pairs in ms, with what each pair met where it was
    counted (lists of the same length or empty): the threads ours planned
    with, the processors it was allowed, the quota (0: none), the allowed
    processors other programs kept busy, the machine's runnable threads and
    the load average."""

    def __init__(self, items=(), threads=(), runnable=(), load1=(), allowed=(), quota=(), busy=()):
        super().__init__(items)
        self.threads = list(threads)
        self.runnable = list(runnable)
        self.load1 = list(load1)
        self.allowed = list(allowed)
        self.quota = list(quota)
        self.busy = list(busy)


def pairs(runs, ours="ours_ms", ref="ref_ms"):
    """(ours, reference) in ms of each run; ours is the run's own time unless
    the run counts it apart."""
    def column(key):
        return [b[key] for b in runs] if all(key in b for b in runs) else []
    return PairList([(b[ours] if ours in b else real_ms(b), b[ref]) for b in runs],
                    column("threads"), column("runnable"), column("load1"), column("allowed"), column("quota"),
                    column("busy"))


def context_pairs(rows):
    """A PairList from rows of numbers "OURS REF THREADS RUNNABLE LOAD1
    ALLOWED QUOTA BUSY" (the last six as zuv-runcontext prints them; rows
    with only the first five are read as well)."""
    def col(i):
        return [r[i] for r in rows] if rows and all(len(r) > i for r in rows) else []
    return PairList([(r[0], r[1]) for r in rows], col(2), col(3), col(4), col(5), col(6), col(7))


def loadavg():
    with open("/proc/loadavg") as f:
        return " ".join(f.read().split()[:3])


def fmt(ms):
    return f"{ms:.0f}" if ms >= 20 else f"{ms:.1f}" if ms >= 1 else f"{ms:.3f}"


def spread(values, digits=0):
    """"a" when all values are the same, else "min-max" (median m)."""
    if not values:
        return "?"
    lo, hi, mid = min(values), max(values), statistics.median(values)
    f = f"{{:.{digits}f}}"
    if f.format(lo) == f.format(hi):
        return f.format(lo)
    return f"{f.format(lo)}-{f.format(hi)} (median {f.format(mid)})"


def met(ps):
    """What the pairs met: threads (with the processors allowed, the quota
    and how many of them others kept busy), runnable threads, load average."""
    parts = []
    if getattr(ps, "threads", None):
        judged = []
        if getattr(ps, "allowed", None):
            judged.append(f"{spread(ps.allowed)} cores allowed")
        if getattr(ps, "quota", None) and max(ps.quota) > 0:
            judged.append(f"quota {spread(ps.quota, 1)}")
        if getattr(ps, "busy", None):
            judged.append(f"busy {spread(ps.busy, 1)}")
        parts.append(f"threads {spread(ps.threads)}" + (f" ({', '.join(judged)})" if judged else ""))
    if getattr(ps, "runnable", None):
        parts.append(f"runnable {spread(ps.runnable)}")
    if getattr(ps, "load1", None):
        parts.append(f"load {spread(ps.load1, 2)}")
    return "; ".join(parts)


def summary(label, ps, ref_label, goal=None):
    """One line: ours and the reference (min / median ms), the ratio of the
    medians (what a goal is stated in), the ratio of each pair (min /
    median), and what the pairs met."""
    if not ps:
        return f"{label}: no runs"
    ours = [p[0] for p in ps]
    ref = [p[1] for p in ps]
    ratio = [a / b for a, b in ps if b > 0]
    of_medians = statistics.median(ours) / statistics.median(ref) if statistics.median(ref) > 0 else float("nan")
    text = (f"{label}: {fmt(min(ours))} / {fmt(statistics.median(ours))} ms; {ref_label} "
            f"{fmt(min(ref))} / {fmt(statistics.median(ref))} ms; ratio of the medians {of_medians:.2f}"
            f" (pairs {min(ratio):.2f} / {statistics.median(ratio):.2f})")
    if goal:
        text += f" (goal: {goal})"
    text += f" [min / median of {len(ps)} pairs]"
    context = met(ps)
    return text + (f" [{context}]" if context else "")


def single(label, values, goal=None):
    """One line for a figure without a reference: min / median ms."""
    if not values:
        return f"{label}: no runs"
    text = f"{label}: {fmt(min(values))} / {fmt(statistics.median(values))} ms"
    if goal:
        text += f" (goal: {goal})"
    return text + f" [min / median of {len(values)}]"
