"""The type stubs and the example that ship with the module."""

import ast
import os
import subprocess
import sys
from pathlib import Path

import kvcam

PYTHON_DIR = Path(__file__).resolve().parents[2] / "python"


def stub_names():
    tree = ast.parse((PYTHON_DIR / "kvcam.pyi").read_text())
    functions = {n.name: ast.get_docstring(n, clean=False) for n in tree.body if isinstance(n, ast.FunctionDef)}
    camera = next(n for n in tree.body if isinstance(n, ast.ClassDef) and n.name == "Camera")
    methods = {n.name for n in camera.body if isinstance(n, ast.FunctionDef)}
    return functions, methods


def test_stubs_match_the_module():
    functions, methods = stub_names()
    module_functions = {n for n in dir(kvcam) if callable(getattr(kvcam, n)) and n != "Camera"
                        and not n.startswith("_")}
    assert set(functions) == module_functions
    camera_methods = {n for n in dir(kvcam.Camera) if not n.startswith("_")}
    assert methods == camera_methods
    for name in ("open", "listPorts"):
        assert functions[name] == getattr(kvcam, name).__doc__, name


def test_example_prints_the_camera_properties(sim_port):
    env = dict(os.environ, PYTHONPATH=os.path.dirname(kvcam.__file__))
    run = subprocess.run([sys.executable, str(PYTHON_DIR / "examples" / "list_properties.py"), sim_port],
                         capture_output=True, text=True, timeout=60, env=env)
    assert run.returncode == 0, run.stderr
    lines = run.stdout.splitlines()
    assert lines[0].startswith("Ports:")
    assert "Valid header: True" in lines
    assert "  Resolution             (1024, 1024)" in lines
    assert "  BitmodeFlags           0x80001201" in lines
    assert lines[-1].startswith("ROI (0, 0)-(1023, 1023), exposure ")
