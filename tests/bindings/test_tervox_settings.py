"""Tests of the Python module over the shared library of the build."""
import os
import shutil

import pytest

import tervox_settings
from tervox_settings import Settings

SAMPLE = os.environ["TERVOX_SAMPLE"]


@pytest.fixture(autouse=True)
def locations(tmp_path, monkeypatch):
    """Every location variable points into the test's own folder."""
    for name in ("UserProfile", "AllUsersProfile", "TERVOX_HOME", "HOME", "XDG_CONFIG_HOME", "XDG_CONFIG_DIRS"):
        monkeypatch.setenv(name, str(tmp_path / "profiles" / name))
    return tmp_path


@pytest.fixture
def sample(tmp_path):
    path = tmp_path / "Settings.xml"
    shutil.copyfile(SAMPLE, path)
    return path


def test_typed_values(sample):
    with Settings(sample) as s:
        assert s["user.ipd"] == 0.063 and isinstance(s["user.ipd"], float)
        assert s["calibration.stylus.exposure"] == 8
        assert s["user.saw_tlc"] is True
        assert s["user.hand"] == "right"
        assert s["user.audio.output_device"] == "Desk speakers"
        assert s["display.display[1].offset"] == (0.6, 0.0, -0.1)
        assert s["tracker.device[0].rotation"] == ((1, 0, 0), (0, 0.866025, -0.5), (0, 0.5, 0.866025))
        assert s.get_text("display.display[1].offset") == "(0.6, 0, -0.1)"
        # A record by its record key, as the tool's diff and watch name it.
        assert s['tracker.device[name="Display tracker"].target[type=PRIMARY].name'] == "Stylus"
        assert s["display.display[id=2].offset"] == (0.6, 0.0, -0.1)
        assert "display.display[id=5].offset" not in s
        assert s.path == str(sample)
        everything = s.to_dict()
        assert list(everything)[:3] == ["version", "log_dir", "calibration_file"]
        assert everything["display.display[0].name"] == "Stereo desk display"
        assert s.keys("user")[0] == "user.ipd" and len(s.keys("user")) == 11
        assert "user.ipd" in s and "user.ipdd" not in s


def test_changes_reach_the_file(sample):
    with Settings(sample) as s:
        s["user.ipd"] = 0.064
        s["user.scale"] = 2          # an int for a float
        s["user.hand"] = "LEFT"
        s["user.saw_tlc"] = False
        s["calibration.stylus.exposure"] = 100
        s["display.display[1].offset"] = [0.5, 0.25, -0.125]
        s["tracker.device[0].rotation"] = ((0, 1, 0), (1, 0, 0), (0, 0, 1))
        s["user.audio.output_device"] = "Kopfhörer"
        s.set("user.ipd", 0.09, force=True)
        s["user.buttonmap.second"] = 2
        s.reset("user.buttonmap")
        assert s["user.buttonmap.second"] == int(s.describe("user.buttonmap.second").default)
        s["calibration.stylus.threshold"] = 100
        s.reset("calibration.stylus.threshold")
        assert s.changed
        s.save()
        assert not s.changed
    with Settings(sample) as s:
        assert s["user.ipd"] == 0.09
        assert s["user.scale"] == 2.0
        assert s["user.hand"] == "left"
        assert s["user.saw_tlc"] is False
        assert s["calibration.stylus.exposure"] == 100
        assert s["display.display[1].offset"] == (0.5, 0.25, -0.125)
        assert s["tracker.device[0].rotation"] == ((0, 1, 0), (1, 0, 0), (0, 0, 1))
        assert s["user.audio.output_device"] == "Kopfhörer"
        assert s["calibration.stylus.threshold"] == int(s.describe("calibration.stylus.threshold").default)
        assert s["display.display[0].name"] == "Stereo desk display"


@pytest.mark.parametrize("key, value, error", [
    ("user.ipdd", 0.064, KeyError),
    ("display.display[5].name", "x", KeyError),
    ("user.ipd", "0.064", TypeError),
    ("user.ipd", True, TypeError),
    ("user.ipd", None, TypeError),
    ("user.saw_tlc", 1, TypeError),
    ("calibration.stylus.exposure", 8.5, TypeError),
    ("user.hand", 0, TypeError),
    ("display.display[1].offset", (1, 2), TypeError),
    ("display.display[1].offset", "(1, 2, 3)", TypeError),
    ("calibration.stylus.exposure", 500, ValueError),
    ("calibration.stylus.exposure", 2 ** 40, ValueError),
    ("user.hand", "middle", ValueError),
    ("user.ipd", 64, tervox_settings.ImplausibleValueError),
    ("user.ipd", float("nan"), ValueError),
    ("user.ipd", 1e-9, ValueError),
    ("user.audio.output_device", "a\x01b", ValueError),
    ("user.audio.output_device", "a\x00b", ValueError),
    ("user.hand", "left\x00", ValueError),
    ("user.audio.output_device", "\ud800", ValueError),
    ("user.audio.output_device", "caf\udce9", ValueError),  # the byte 0xE9, in a UTF-8 file
    ("user.ipd", 10 ** 400, ValueError),
    ("display.display[1].offset", (10 ** 400, 0, 0), ValueError),
    ("user.ipd\x00x", 0.064, KeyError),
    (None, 1, TypeError),
    (3, 1, TypeError),
])
def test_refused_changes_change_nothing(sample, key, value, error):
    before = sample.read_bytes()
    with Settings(sample) as s:
        with pytest.raises(error) as raised:
            s[key] = value
        assert isinstance(raised.value, tervox_settings.SettingsError)
        assert str(raised.value)
        assert not s.changed
        s.save()
    assert sample.read_bytes() == before


def test_unknown_keys_raise_key_error(sample):
    with Settings(sample) as s:
        with pytest.raises(KeyError, match="user.ipdd"):
            s["user.ipdd"]
        with pytest.raises(KeyError):
            s.describe("nosuch")
        with pytest.raises(KeyError):
            s.reset("nosuch")
        with pytest.raises(KeyError):
            s.keys("nosuch")
        assert s.get("nosuch", 7) == 7
        with pytest.raises(KeyError):
            s["user.ipd\x00x"]
        with pytest.raises(KeyError):
            s.keys("user\x00x")


@pytest.mark.parametrize("path, error", [
    ("with a NUL\x00x", tervox_settings.RefusedValueError),
    (3, tervox_settings.WrongTypeError),
])
def test_a_path_that_names_no_file_opens_nothing(sample, path, error):
    with pytest.raises(error) as raised:
        Settings(str(sample) + path if isinstance(path, str) else path)
    assert isinstance(raised.value, tervox_settings.SettingsError)


def test_describe(sample):
    with Settings(sample) as s:
        ipd = s.describe("user.ipd")
        assert (ipd.type, ipd.unit, ipd.default) == ("float", "m", "0.06")
        assert (ipd.plausible_minimum, ipd.plausible_maximum) == (0.04, 0.08)
        assert ipd.minimum is None and ipd.description
        exposure = s.describe("calibration.stylus.exposure")
        assert (exposure.type, exposure.minimum, exposure.maximum) == ("int", 1, 480)
        assert s.describe("user.hand").choices == ("left", "right")
        offset = s.describe("display.display[N].offset")
        assert (offset.type, offset.components, offset.pattern) == ("vector", 3, "display.display[N].offset")
        assert s.describe("tracker.device[0].rotation").type == "matrix"


def test_records(sample):
    with Settings(sample) as s:
        assert s.record_count("display.display") == 2
        with pytest.raises(ValueError):
            s.add_record("display.display", "2")
        assert s.add_record("display.display", "7") == 2
        s["display.display[2].name"] = "Wall"
        s.remove_record("display.display[0]")
        s.save()
    with Settings(sample) as s:
        assert [s["display.display[%d].id" % i] for i in range(2)] == [2, 7]
        assert s["display.display[1].name"] == "Wall"


@pytest.mark.parametrize("content", [None, b"", b"<Settings><User ipd='0.07'", b"\xff\xfe<\x00"])
def test_a_file_that_cannot_be_read(tmp_path, content):
    path = tmp_path / "Unreadable.xml"
    if content is not None:
        path.write_bytes(content)
    with pytest.raises(OSError, match="Unreadable.xml") as raised:
        Settings(path)
    assert isinstance(raised.value, tervox_settings.UnreadableFileError)
    assert (path.read_bytes() == content) if content is not None else not path.exists()
    assert sorted(os.listdir(tmp_path)) == (["Unreadable.xml"] if content is not None else [])


def test_no_file_at_any_location():
    with pytest.raises(OSError):
        Settings()


def test_the_file_a_host_finds(locations):
    folder = locations / "profiles" / "UserProfile" / "Tervox"
    folder.mkdir(parents=True)
    shutil.copyfile(SAMPLE, folder / "Settings.xml")
    with Settings() as s:
        assert s.path == str(folder / "Settings.xml")
        assert s["user.ipd"] == 0.063


def test_a_save_that_cannot_write(sample):
    lock = sample.parent / "Settings.xml.lock"
    with Settings(sample) as s:
        s["user.hand"] = "left"
        sample.unlink()
        sample.mkdir()
        with pytest.raises(tervox_settings.WriteError, match="Settings.xml") as raised:
            s.save()
        assert not isinstance(raised.value, tervox_settings.UnreadableFileError)
        assert s.changed
        sample.rmdir()
        lock.unlink()
        lock.mkdir()                                 # its write lock cannot be made
        with pytest.raises(tervox_settings.WriteError, match="lock"):
            s.save()
        lock.rmdir()
        s.save()
    with Settings(sample) as s:
        assert s["user.hand"] == "left"


def test_a_copy_to_the_user_location_that_cannot_be_written(locations):
    folder = locations / "profiles" / "AllUsersProfile" / "Tervox"
    folder.mkdir(parents=True)
    shutil.copyfile(SAMPLE, folder / "Settings.xml")
    (locations / "profiles" / "UserProfile").write_text("a file where the folder would be")
    with pytest.raises(tervox_settings.WriteError):
        Settings()


def test_the_kinds_of_error():
    assert issubclass(tervox_settings.BusyError, tervox_settings.WriteError)
    assert not issubclass(tervox_settings.WriteError, tervox_settings.UnreadableFileError)
    assert not issubclass(tervox_settings.UnreadableFileError, tervox_settings.WriteError)
    for name in tervox_settings.__all__:
        kind = getattr(tervox_settings, name)
        if isinstance(kind, type) and issubclass(kind, Exception):
            assert issubclass(kind, tervox_settings.SettingsError), name


@pytest.mark.skipif(os.name == "nt", reason="file modes")
def test_a_read_only_file_is_not_replaced(sample):
    before = sample.read_bytes()
    sample.chmod(0o444)
    with Settings(sample) as s:
        s["user.hand"] = "left"
        with pytest.raises(tervox_settings.WriteError, match="read-only"):
            s.save()
        assert s.changed
    assert sample.read_bytes() == before and sample.stat().st_mode & 0o777 == 0o444


def test_changed_meanwhile(sample):
    with Settings(sample) as mine:
        with Settings(sample) as other:
            assert not mine.has_file_changed()
            other["user.hand"] = "left"
            other.save()
            assert mine.has_file_changed()
            assert mine["user.hand"] == "right"
            mine["calibration.stylus.exposure"] = 9
            mine.save()                              # merged into the file as it is now
            assert not mine.has_file_changed()
            other["user.ipd"] = 0.07
            other.save()
        mine["calibration.glasses.exposure"] = 30
        with pytest.raises(ValueError, match="unsaved"):
            mine.reload()
        assert mine["calibration.glasses.exposure"] == 30
        mine.save()
        mine.reload()
        assert (mine["user.ipd"], mine["user.hand"]) == (0.07, "left")
        assert mine["calibration.glasses.exposure"] == 30
    with Settings(sample) as s:
        assert s["calibration.stylus.exposure"] == 9
        assert s["calibration.glasses.exposure"] == 30
        assert (s["user.ipd"], s["user.hand"]) == (0.07, "left")


def test_a_busy_file(sample):
    fcntl = pytest.importorskip("fcntl")
    before = sample.read_bytes()
    with Settings(sample) as s, open(str(sample) + ".lock", "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX | fcntl.LOCK_NB)
        s.set_lock_wait(0)
        s["user.hand"] = "left"
        with pytest.raises(tervox_settings.BusyError) as raised:
            s.save()
        assert isinstance(raised.value, tervox_settings.WriteError)
        assert sample.read_bytes() == before and s.changed
        fcntl.flock(lock, fcntl.LOCK_UN)
        s.save()
    with Settings(sample) as s:
        assert s["user.hand"] == "left"


def test_closed_settings(sample):
    s = Settings(sample)
    s.close()
    s.close()
    calls = [lambda: s["user.ipd"], lambda: s.get("user.ipd"), lambda: s.set("user.ipd", 0.064),
             lambda: s.save(), lambda: s.reload(), lambda: s.keys(), lambda: s.path, lambda: s.changed,
             lambda: "user.ipd" in s, lambda: s.describe("user.ipd"), lambda: s.set_lock_wait(0),
             lambda: s.has_file_changed(), lambda: s.record_count("display.display")]
    for call in calls:
        with pytest.raises(tervox_settings.ClosedError, match="closed") as raised:
            call()
        assert isinstance(raised.value, ValueError) and isinstance(raised.value, tervox_settings.SettingsError)


@pytest.mark.parametrize("wait, error", [(-1, tervox_settings.RefusedValueError), (2 ** 40, tervox_settings.RefusedValueError),
                                         ("5", tervox_settings.WrongTypeError), (None, tervox_settings.WrongTypeError)])
def test_a_lock_wait_that_is_no_wait(sample, wait, error):
    with Settings(sample) as s, pytest.raises(error):
        s.set_lock_wait(wait)


@pytest.mark.skipif(not hasattr(os, "fork"), reason="no fork")
def test_a_process_that_forks_after_a_save_loses_nothing(sample):
    rounds = 300
    with Settings(sample) as s:
        s["user.hand"] = "left"
        s.save()                                     # the lock file is open at the fork

        def add(tag):
            for i in range(rounds):
                s.add_record("tracker.device", "%s-%d" % (tag, i))
                s.save()

        child = os.fork()
        if child == 0:
            code = 0
            try:
                add("child")
            except BaseException:
                code = 3
            os._exit(code)
        add("parent")
        _, status = os.waitpid(child, 0)
        assert os.WIFEXITED(status) and os.WEXITSTATUS(status) == 0, "the child's saves failed"
    with Settings(sample) as s:
        names = [s["tracker.device[%d].name" % i] for i in range(s.record_count("tracker.device"))]
    for tag in ("parent", "child"):
        assert sorted(n for n in names if n.startswith(tag + "-")) == sorted("%s-%d" % (tag, i) for i in range(rounds))
