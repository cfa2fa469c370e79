"""kvctl lut spline against an independent natural cubic spline (scipy).

The LUT kvctl samples must agree with scipy's natural spline through the same
points, clipped to 0..1 and scaled to 0..255, within one LUT step.
"""
import os
import random
import subprocess

import numpy as np
import pytest
from scipy.interpolate import CubicSpline

KVCTL = os.environ["KVCTL"]

DEFAULT = [(0, 0), (0.25, 0.1), (0.5, 0.5), (0.75, 0.8), (1, 1)]


def random_sets():
    rng = random.Random(1234)
    sets = []
    for n in (3, 5, 8, 16):
        # Inner x at least 0.04 apart, so each segment spans several entries.
        while True:
            xs = sorted(rng.uniform(0.03, 0.97) for _ in range(n - 2))
            gaps = np.diff([0.0] + xs + [1.0])
            if gaps.min() >= 0.04:
                break
        xs = [0.0] + xs + [1.0]
        sets.append([(round(x, 6), round(rng.uniform(0, 1), 6)) for x in xs])
    return sets


def kvctl_lut(points, depth):
    args = [KVCTL, "lut", "spline", "--depth", str(depth)]
    args += ["%r,%r" % (float(x), float(y)) for x, y in points]
    args += ["-o", "-"]
    out = subprocess.run(args, capture_output=True, check=True).stdout
    return np.frombuffer(out, dtype=np.uint8).astype(int)


def oracle_lut(points, depth):
    xs, ys = zip(*points)
    spline = CubicSpline(xs, ys, bc_type="natural")
    u = np.arange(1 << depth) / ((1 << depth) - 1)
    return np.floor(np.clip(spline(u), 0, 1) * 255).astype(int)


@pytest.mark.parametrize("depth", [8, 10, 12])
@pytest.mark.parametrize("points", [DEFAULT] + random_sets(), ids=["default", "n3", "n5", "n8", "n16"])
def test_agrees_with_scipy_within_one_step(points, depth):
    got = kvctl_lut(points, depth)
    want = oracle_lut(points, depth)
    assert got.shape == want.shape
    worst = int(np.argmax(np.abs(got - want)))
    assert abs(got[worst] - want[worst]) <= 1, "entry %d: kvctl %d, scipy %d" % (worst, got[worst], want[worst])
