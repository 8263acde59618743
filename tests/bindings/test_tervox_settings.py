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


def test_a_path_with_a_nul_opens_nothing(sample):
    with pytest.raises(ValueError, match="NUL"):
        Settings(str(sample) + "\x00x")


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
    with Settings(sample) as s:
        s["user.hand"] = "left"
        sample.unlink()
        sample.mkdir()
        with pytest.raises(OSError, match="Settings.xml"):
            s.save()
        assert s.changed
        sample.rmdir()
        s.save()
    with Settings(sample) as s:
        assert s["user.hand"] == "left"


@pytest.mark.skipif(os.name == "nt", reason="file modes")
def test_a_read_only_file_is_not_replaced(sample):
    before = sample.read_bytes()
    sample.chmod(0o444)
    with Settings(sample) as s:
        s["user.hand"] = "left"
        with pytest.raises(OSError, match="read-only"):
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
        with pytest.raises(tervox_settings.BusyError):
            s.save()
        assert sample.read_bytes() == before and s.changed
        fcntl.flock(lock, fcntl.LOCK_UN)
        s.save()
    with Settings(sample) as s:
        assert s["user.hand"] == "left"


def test_closed_settings(sample):
    s = Settings(sample)
    s.close()
    s.close()
    with pytest.raises(ValueError, match="closed"):
        s["user.ipd"]
