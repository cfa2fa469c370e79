"""The type stubs and the example that ship with the module."""

import ast
import inspect
import os
import subprocess
import sys
from pathlib import Path

import kvcam

PYTHON_DIR = Path(__file__).resolve().parents[2] / "python"


def stub_tree():
    return ast.parse((PYTHON_DIR / "kvcam.pyi").read_text())


def stub_class(tree, name):
    return next(n for n in tree.body if isinstance(n, ast.ClassDef) and n.name == name)


def stub_names():
    tree = stub_tree()
    functions = {n.name: ast.get_docstring(n, clean=False) for n in tree.body if isinstance(n, ast.FunctionDef)}
    methods = {n.name for n in stub_class(tree, "Camera").body if isinstance(n, ast.FunctionDef)}
    return functions, methods


def test_stubs_match_the_module():
    functions, methods = stub_names()
    module_functions = {n for n in dir(kvcam) if callable(getattr(kvcam, n)) and n not in ("Camera", "CameraError")
                        and not n.startswith("_")}
    assert set(functions) == module_functions
    camera_methods = {n for n in dir(kvcam.Camera) if not n.startswith("_")} | {"__enter__", "__exit__"}
    assert methods == camera_methods
    for name in ("open", "listPorts"):
        assert functions[name] == getattr(kvcam, name).__doc__, name


def stub_callables():
    """(name, stub definition, object of the module) of every function, method and class."""
    tree = stub_tree()
    for node in tree.body:
        if isinstance(node, ast.FunctionDef):
            yield node.name, node, getattr(kvcam, node.name)
        if isinstance(node, ast.ClassDef):
            cls = getattr(kvcam, node.name)
            yield node.name, node, cls
            for member in node.body:
                if isinstance(member, ast.FunctionDef):
                    yield f"{node.name}.{member.name}", member, getattr(cls, member.name)


def test_the_module_carries_the_doc_strings_and_signatures_of_the_stubs():
    wrong = []
    module_doc = ast.get_docstring(stub_tree(), clean=False)
    if kvcam.__doc__ != module_doc:
        wrong.append(f"module: expected {module_doc!r}, came {kvcam.__doc__!r}")
    for name, stub, obj in stub_callables():
        doc = ast.get_docstring(stub)
        if not doc:
            wrong.append(f"{name}: the stub has no doc string")
        elif inspect.cleandoc(obj.__doc__ or "") != doc:
            wrong.append(f"{name}: expected {doc!r}, came {obj.__doc__!r}")
        if isinstance(stub, ast.FunctionDef):
            expected = [a.arg for a in stub.args.args if a.arg != "self"]
            got = [p for p in inspect.signature(obj).parameters if p != "self"]
            if got != expected:
                wrong.append(f"{name}: parameters expected {expected}, came {got}")
    assert not wrong, "\n".join(wrong)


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
