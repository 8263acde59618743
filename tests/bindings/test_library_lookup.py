"""Which copy of the library the Python module loads: the one TERVOX_SETTINGS_LIBRARY
names, else the one of the module's own install (a copy in its folder, else the one
_location.py names), else the system's by its name. Each case runs a fresh Python on a
copy of the module, so that nothing of this process's loaded library leaks in."""
import os
import shutil
import subprocess
import sys

import pytest

BUILT = os.environ["TERVOX_SETTINGS_LIBRARY"]     # the build's library, set by ctest
MODULE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "bindings", "python",
                      "tervox_settings", "__init__.py")
SONAME = "libtervox-settings.so.1"


def copy_library(folder):
    os.makedirs(folder, exist_ok=True)
    path = os.path.join(folder, SONAME)
    shutil.copyfile(BUILT, path)
    return path


def loaded(tmp_path, variable=None):
    """The real path of the library that the module below tmp_path/site loads."""
    env = {k: v for k, v in os.environ.items() if k not in ("TERVOX_SETTINGS_LIBRARY", "LD_LIBRARY_PATH")}
    env["PYTHONPATH"] = str(tmp_path / "site")
    if variable:
        env["TERVOX_SETTINGS_LIBRARY"] = variable
    result = subprocess.run(
        [sys.executable, "-c", "import os, tervox_settings; print(os.path.realpath(tervox_settings._lib._name))"],
        env=env, capture_output=True, text=True)
    assert result.returncode == 0, result.stderr
    return result.stdout.strip()


@pytest.fixture
def module(tmp_path):
    """A copy of the module whose install wrote down a library of its prefix."""
    package = tmp_path / "site" / "tervox_settings"
    package.mkdir(parents=True)
    shutil.copyfile(MODULE, package / "__init__.py")
    prefix_library = copy_library(str(tmp_path / "prefix" / "lib"))
    (package / "_location.py").write_text('LIBRARY = "%s"\n' % os.path.relpath(prefix_library, package))
    return package


def test_the_prefix_library_is_loaded(tmp_path, module):
    assert loaded(tmp_path) == os.path.realpath(tmp_path / "prefix" / "lib" / SONAME)


def test_a_copy_in_the_module_folder_comes_before_the_prefix(tmp_path, module):
    beside = copy_library(str(module))
    assert loaded(tmp_path) == os.path.realpath(beside)


def test_the_variable_comes_first(tmp_path, module):
    copy_library(str(module))
    named = copy_library(str(tmp_path / "elsewhere"))
    assert loaded(tmp_path, variable=named) == os.path.realpath(named)


def test_a_failure_names_every_place_tried(tmp_path, module):
    (module / "_location.py").write_text('LIBRARY = "../missing/%s"\n' % SONAME)
    env = {k: v for k, v in os.environ.items() if k not in ("TERVOX_SETTINGS_LIBRARY", "LD_LIBRARY_PATH")}
    env["PYTHONPATH"] = str(tmp_path / "site")
    env["TERVOX_SETTINGS_LIBRARY"] = str(tmp_path / "nowhere" / SONAME)
    result = subprocess.run([sys.executable, "-c", "import tervox_settings"], env=env, capture_output=True, text=True)
    if result.returncode == 0:
        pytest.skip("the system's loader finds an installed %s" % SONAME)
    assert "nowhere" in result.stderr and "missing" in result.stderr and SONAME in result.stderr
