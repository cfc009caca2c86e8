"""Shared by the bench/run_*.sh scripts: figures from Google Benchmark's JSON
output as pairs of ours and a plain tool's run on the same data, timed one
after the other in the same iteration, summed up as minimum and median."""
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


def pairs(runs, ours="ours_ms", ref="ref_ms"):
    """(ours, reference) in ms of each run; ours is the run's own time unless
    the run counts it apart."""
    return [(b[ours] if ours in b else real_ms(b), b[ref]) for b in runs]


def loadavg():
    with open("/proc/loadavg") as f:
        return " ".join(f.read().split()[:3])


def fmt(ms):
    return f"{ms:.0f}" if ms >= 20 else f"{ms:.1f}" if ms >= 1 else f"{ms:.3f}"


def summary(label, ps, ref_label, goal=None):
    """One line: ours and the reference (min / median ms) and the ratio of
    each pair (min / median)."""
    if not ps:
        return f"{label}: no runs"
    ours = [p[0] for p in ps]
    ref = [p[1] for p in ps]
    ratio = [a / b for a, b in ps if b > 0]
    text = (f"{label}: {fmt(min(ours))} / {fmt(statistics.median(ours))} ms; {ref_label} "
            f"{fmt(min(ref))} / {fmt(statistics.median(ref))} ms; ratio {min(ratio):.2f} / "
            f"{statistics.median(ratio):.2f}")
    if goal:
        text += f" (goal: median {goal})"
    return text + f" [min / median of {len(ps)} pairs]"


def single(label, values, goal=None):
    """One line for a figure without a reference: min / median ms."""
    if not values:
        return f"{label}: no runs"
    text = f"{label}: {fmt(min(values))} / {fmt(statistics.median(values))} ms"
    if goal:
        text += f" (goal: {goal})"
    return text + f" [min / median of {len(values)}]"
