"""The settings file of the stereoscopic display system, by key, for Python hosts.

    import tervox_settings

    with tervox_settings.Settings() as settings:      # the file a host loads
        settings["user.ipd"] = 0.064                  # typed; refused values raise
        settings.save()

Keys are those of `tervox-settings show`: "user.ipd", "display.display[1].offset",
"tracker.device[0].target[2].rotation"; a record also by its record key, as the tool's
diff prints it: "display.display[id=2].offset". Values come as Python types: bool, int, float,
str (texts and choices), tuples of floats for vectors, and for matrices a tuple of three
rows of three floats.

Every error the module raises is a SettingsError, and also a built-in exception, so either
can be caught: UnknownKeyError (a KeyError), WrongTypeError (a TypeError),
RefusedValueError and ImplausibleValueError (ValueErrors; `set(key, value, force=True)`
stores an implausible value; a path holding a NUL is refused too), ClosedError (a
ValueError: the object was closed), UnreadableFileError (an OSError: the file cannot be
read), WriteError (an OSError: the file could not be written, the old one is as it was)
with BusyError (another program held the file), and NoMemoryError (a MemoryError).

A Settings object is used by one thread at a time; separate objects may be used by
separate threads. The module works with the shared library through its C functions. It
loads the first of these that is the settings library: the file the environment variable
TERVOX_SETTINGS_LIBRARY names, when it is set; the library of the module's own install
(a copy in the module's folder, or the one `cmake --install` put below the same prefix);
the one the system's loader finds by its name, libtervox-settings.so.1 (as installed by
the package libtervox-settings1; libtervox-settings.dll on Windows).
"""

import collections
import ctypes
import ctypes.util
import numbers
import os

__all__ = [
    "Settings", "KeyDescription", "SettingsError", "UnknownKeyError", "WrongTypeError",
    "RefusedValueError", "ImplausibleValueError", "ClosedError", "UnreadableFileError",
    "WriteError", "BusyError", "NoMemoryError",
]

API_VERSION = 2
__version__ = "1.0.0"


class SettingsError(Exception):
    """A failure of the settings library; `code` is its TVX_ERROR_ code."""

    def __init__(self, message, code=None):
        super().__init__(message)
        self.code = code

    def __str__(self):
        return str(self.args[0]) if self.args else ""


class UnknownKeyError(SettingsError, KeyError):
    """No such key, or no record at that index."""


class WrongTypeError(SettingsError, TypeError):
    """The value is not of the key's type."""


class RefusedValueError(SettingsError, ValueError):
    """Outside the allowed values, not storable in the file, read-only or refused."""


class ImplausibleValueError(RefusedValueError):
    """Allowed, but outside the plausible range: set it with force=True to store it."""


class ClosedError(SettingsError, ValueError):
    """The Settings object was closed."""


class UnreadableFileError(SettingsError, OSError):
    """The file cannot be read (missing, not a settings file, no permission, ...)."""


class WriteError(SettingsError, OSError):
    """The file could not be written (its lock, a read-only file or folder, a full disk,
    ...); the old file is as it was and unsaved changes stay to be saved again."""


class BusyError(WriteError):
    """Another program held the file's write lock longer than the lock wait: try again."""


class NoMemoryError(SettingsError, MemoryError):
    """The library ran out of memory."""


_OK, _INVALID, _UNKNOWN, _WRONG_TYPE, _REFUSED, _IMPLAUSIBLE, _TOO_SMALL, _IO, _BUSY, _NO_MEMORY = (
    0, -1, -2, -3, -4, -5, -6, -7, -8, -9)
_EXCEPTIONS = {
    _INVALID: WrongTypeError, _UNKNOWN: UnknownKeyError, _WRONG_TYPE: WrongTypeError,
    _REFUSED: RefusedValueError, _IMPLAUSIBLE: ImplausibleValueError, _IO: UnreadableFileError,
    _BUSY: BusyError, _NO_MEMORY: NoMemoryError,
}


def _error(handle, code):
    """The exception for the failed call `code` of the object `handle`."""
    message = _decode(_lib.tvx_settings_error(handle))
    if code == _IO and _lib.tvx_settings_write_failed(handle):
        return WriteError(message, code)
    return _EXCEPTIONS.get(code, SettingsError)(message, code)
_TYPES = ("bool", "int", "float", "text", "choice", "vector", "matrix")


class _Description(ctypes.Structure):
    _fields_ = [
        ("size", ctypes.c_size_t), ("pattern", ctypes.c_char_p), ("type", ctypes.c_int),
        ("components", ctypes.c_uint), ("unit", ctypes.c_char_p),
        ("default_value", ctypes.c_char_p), ("allowed", ctypes.c_char_p),
        ("has_range", ctypes.c_int), ("minimum", ctypes.c_double), ("maximum", ctypes.c_double),
        ("has_plausible_range", ctypes.c_int), ("plausible_minimum", ctypes.c_double),
        ("plausible_maximum", ctypes.c_double), ("choice_count", ctypes.c_uint),
        ("choices", ctypes.POINTER(ctypes.c_char_p)), ("max_length", ctypes.c_uint),
        ("read_only", ctypes.c_int), ("description", ctypes.c_char_p),
    ]


KeyDescription = collections.namedtuple("KeyDescription", [
    "pattern", "type", "components", "unit", "default", "allowed", "minimum", "maximum",
    "plausible_minimum", "plausible_maximum", "choices", "max_length", "read_only",
    "description"])
KeyDescription.__doc__ = """What a key holds. `type` is one of "bool", "int", "float",
"text", "choice", "vector", "matrix"; `default` is in the text form; a bound without a
range, and `max_length` without a limit, are None."""


def _library_candidates():
    # An explicit choice first; then the library of this module's own install, so that a
    # module never runs with another version's library while its own lies beside it.
    named = os.environ.get("TERVOX_SETTINGS_LIBRARY")
    if named:
        yield named
    here = os.path.dirname(os.path.abspath(__file__))
    soname = "libtervox-settings.dll" if os.name == "nt" else "libtervox-settings.so.1"
    if os.path.isfile(os.path.join(here, soname)):
        yield os.path.join(here, soname)
    try:
        from . import _location
        yield os.path.normpath(os.path.join(here, _location.LIBRARY))
    except ImportError:
        pass
    yield soname
    found = ctypes.util.find_library("tervox-settings")
    if found:
        yield found


def _load_library():
    tried = []
    for name in _library_candidates():
        try:
            library = ctypes.CDLL(name)
        except OSError as error:
            tried.append("%s (%s)" % (name, error))
            continue
        if not hasattr(library, "tvx_settings_api_version"):
            tried.append("%s (not the settings library)" % name)
            continue
        if library.tvx_settings_api_version() < API_VERSION:
            tried.append("%s (version %d; this module needs %d)" % (
                name, library.tvx_settings_api_version(), API_VERSION))
            continue
        return library
    raise ImportError("tervox_settings: cannot load the settings library: " + "; ".join(tried))


_lib = _load_library()
_handle_t = ctypes.c_void_p
_str = ctypes.c_char_p
for _name, _result, _arguments in [
        ("open", _handle_t, [_str]),
        ("close", None, [_handle_t]),
        ("last_error", ctypes.c_int, [_handle_t]),
        ("error", _str, [_handle_t]),
        ("needed_size", ctypes.c_size_t, [_handle_t]),
        ("write_failed", ctypes.c_int, [_handle_t]),
        ("file_path", ctypes.c_int, [_handle_t, ctypes.c_char_p, ctypes.c_size_t]),
        ("get", ctypes.c_int, [_handle_t, _str, ctypes.c_char_p, ctypes.c_size_t]),
        ("get_bool", ctypes.c_int, [_handle_t, _str, ctypes.POINTER(ctypes.c_int)]),
        ("get_int", ctypes.c_int, [_handle_t, _str, ctypes.POINTER(ctypes.c_int)]),
        ("get_double", ctypes.c_int, [_handle_t, _str, ctypes.POINTER(ctypes.c_double)]),
        ("set", ctypes.c_int, [_handle_t, _str, _str]),
        ("set_forced", ctypes.c_int, [_handle_t, _str, _str]),
        ("set_bool", ctypes.c_int, [_handle_t, _str, ctypes.c_int]),
        ("set_int", ctypes.c_int, [_handle_t, _str, ctypes.c_int]),
        ("set_double", ctypes.c_int, [_handle_t, _str, ctypes.c_double]),
        ("reset", ctypes.c_int, [_handle_t, _str]),
        ("is_changed", ctypes.c_int, [_handle_t, ctypes.POINTER(ctypes.c_int)]),
        ("save", ctypes.c_int, [_handle_t]),
        ("has_file_changed", ctypes.c_int, [_handle_t, ctypes.POINTER(ctypes.c_int)]),
        ("reload", ctypes.c_int, [_handle_t]),
        ("set_lock_wait", ctypes.c_int, [_handle_t, ctypes.c_int]),
        ("key_count", ctypes.c_int, [_handle_t, _str, ctypes.POINTER(ctypes.c_size_t)]),
        ("key_name", ctypes.c_int, [_handle_t, ctypes.c_size_t, ctypes.c_char_p, ctypes.c_size_t]),
        ("describe", ctypes.c_int, [_handle_t, _str, ctypes.POINTER(_Description)]),
        ("record_count", ctypes.c_int, [_handle_t, _str, ctypes.POINTER(ctypes.c_size_t)]),
        ("add_record", ctypes.c_int, [_handle_t, _str, _str, ctypes.POINTER(ctypes.c_size_t)]),
        ("remove_record", ctypes.c_int, [_handle_t, _str]),
]:
    _function = getattr(_lib, "tvx_settings_" + _name)
    _function.restype = _result
    _function.argtypes = _arguments


def _encode(text, what="key"):
    """The bytes the C functions take for `text`: UTF-8, bytes that were not UTF-8 in the
    file (surrogate escapes) as they were. A text the C functions cannot take whole (a NUL
    would end it early, a lone surrogate has no bytes) is refused: for a value as a
    RefusedValueError, for a key, list or record as an UnknownKeyError."""
    if not isinstance(text, str):
        raise WrongTypeError("%s must be a str, not %s" % (what, type(text).__name__), _INVALID)
    refused = (RefusedValueError, _REFUSED) if what in ("value", "key_value") else (UnknownKeyError, _UNKNOWN)
    if "\0" in text:
        raise refused[0]("%s %r holds the character U+0000, which no key or value holds" % (what, text), refused[1])
    try:
        return text.encode("utf-8", "surrogateescape")
    except UnicodeEncodeError as error:
        raise refused[0]("%s %r cannot be written as UTF-8: %s" % (what, text, error.reason), refused[1])


def _decode(raw):
    return raw.decode("utf-8", "surrogateescape") if raw is not None else None


def _parse_floats(text):
    rows = tuple(tuple(float(n) for n in row.split(",")) for row in text.strip().strip("()").split(";"))
    return rows if len(rows) > 1 else rows[0]


def _format_number(value):
    return repr(float(value))


class Settings:
    """One settings file. `path` None: the file a host finds at its locations.

    Raises UnreadableFileError (an OSError) when the file cannot be read. Changes reach
    the file with save(); close() (or the end of a `with` block) saves nothing."""

    def __init__(self, path=None):
        self._handle = None
        try:
            raw = None if path is None else os.fsencode(path)
        except TypeError:
            raise WrongTypeError("tervox_settings: the path must be a str, bytes or os.PathLike, not %s"
                                 % type(path).__name__, _INVALID) from None
        if raw is not None and b"\0" in raw:
            raise RefusedValueError("tervox_settings: the path %r holds a NUL character" % (path,), _REFUSED)
        handle = _lib.tvx_settings_open(raw)
        if not handle:
            raise NoMemoryError("tervox_settings: out of memory", _NO_MEMORY)
        code = _lib.tvx_settings_last_error(handle)
        if code != _OK:
            error = _error(handle, code)
            _lib.tvx_settings_close(handle)
            raise error
        self._handle = handle

    # Lifetime.
    def close(self):
        """Frees the object without saving. Later calls raise ClosedError."""
        if self._handle:
            _lib.tvx_settings_close(self._handle)
            self._handle = None

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
        return False

    def __del__(self):
        self.close()

    def _h(self):
        if not self._handle:
            raise ClosedError("tervox_settings: the settings are closed")
        return self._handle

    def _check(self, code):
        if code != _OK:
            raise _error(self._handle, code)

    def _text(self, call, *arguments):
        size = 256
        while True:
            buffer = ctypes.create_string_buffer(size)
            code = call(self._h(), *arguments, buffer, size)
            if code == _TOO_SMALL:
                size = _lib.tvx_settings_needed_size(self._handle)
                continue
            self._check(code)
            return _decode(buffer.value)

    # Values.
    @property
    def path(self):
        """The path of the file these settings read and save."""
        return self._text(_lib.tvx_settings_file_path)

    def get_text(self, key):
        """The value of `key` in its text form, as `tervox-settings get` prints it."""
        return self._text(_lib.tvx_settings_get, _encode(key))

    def __getitem__(self, key):
        kind = self.describe(key).type
        raw = _encode(key)
        if kind == "bool":
            value = ctypes.c_int()
            self._check(_lib.tvx_settings_get_bool(self._h(), raw, ctypes.byref(value)))
            return bool(value.value)
        if kind == "int":
            value = ctypes.c_int()
            self._check(_lib.tvx_settings_get_int(self._h(), raw, ctypes.byref(value)))
            return value.value
        if kind == "float":
            value = ctypes.c_double()
            self._check(_lib.tvx_settings_get_double(self._h(), raw, ctypes.byref(value)))
            return value.value
        text = self.get_text(key)
        return _parse_floats(text) if kind in ("vector", "matrix") else text

    def get(self, key, default=None):
        """The typed value of `key`, or `default` for an unknown key."""
        try:
            return self[key]
        except UnknownKeyError:
            return default

    def __setitem__(self, key, value):
        self.set(key, value)

    def set(self, key, value, force=False):
        """Changes `key` to `value`, a Python value of the key's type (an int is taken
        for a float). Raises WrongTypeError, RefusedValueError or ImplausibleValueError
        (unless `force`) with nothing changed."""
        description = self.describe(key)
        try:
            text = self._text_form(key, description, value)
        except OverflowError:
            raise RefusedValueError("%s: %r is outside the range of a 32-bit float" % (key, value), _REFUSED) from None
        raw = _encode(key)
        if force or description.type not in ("bool", "int", "float"):
            self.set_text(key, text, force)
        elif description.type == "bool":
            self._check(_lib.tvx_settings_set_bool(self._h(), raw, 1 if value else 0))
        elif description.type == "int":
            if not -2 ** 31 <= value < 2 ** 31:
                raise RefusedValueError("%s: %d is outside the range of a 32-bit whole number" % (key, value),
                                        _REFUSED)
            self._check(_lib.tvx_settings_set_int(self._h(), raw, int(value)))
        else:
            self._check(_lib.tvx_settings_set_double(self._h(), raw, float(value)))

    def set_text(self, key, text, force=False):
        """Changes `key` from its text form ("true", "0.064", "(0, 0.1, 0.2)")."""
        call = _lib.tvx_settings_set_forced if force else _lib.tvx_settings_set
        self._check(call(self._h(), _encode(key), _encode(text, "value")))

    @staticmethod
    def _text_form(key, description, value):
        kind = description.type

        def wrong(expected):
            return WrongTypeError("%s takes %s, not %s" % (key, expected, type(value).__name__), _WRONG_TYPE)

        if kind == "bool":
            if not isinstance(value, bool):
                raise wrong("a bool")
            return "true" if value else "false"
        if kind == "int":
            if isinstance(value, bool) or not isinstance(value, numbers.Integral):
                raise wrong("an int")
            return str(int(value))
        if kind == "float":
            if isinstance(value, bool) or not isinstance(value, numbers.Real):
                raise wrong("a float")
            return _format_number(value)
        if kind in ("text", "choice"):
            if not isinstance(value, str):
                raise wrong("a str")
            return value
        numbers_given = Settings._flatten(value)
        if numbers_given is None or len(numbers_given) != description.components:
            raise wrong("a sequence of %d numbers" % description.components)
        texts = [_format_number(n) for n in numbers_given]
        if kind == "matrix":
            return "(" + "; ".join(", ".join(texts[r * 3:r * 3 + 3]) for r in range(3)) + ")"
        return "(" + ", ".join(texts) + ")"

    @staticmethod
    def _flatten(value):
        if isinstance(value, (str, bytes)):
            return None
        try:
            items = list(value)
        except TypeError:
            return None
        flat = []
        for item in items:
            if isinstance(item, numbers.Real) and not isinstance(item, bool):
                flat.append(item)
            elif not isinstance(item, (str, bytes)) and hasattr(item, "__iter__"):
                row = Settings._flatten(item)
                if row is None:
                    return None
                flat.extend(row)
            else:
                return None
        return flat

    def reset(self, key):
        """Puts the default back: of a value, a record, a group or a section."""
        self._check(_lib.tvx_settings_reset(self._h(), _encode(key)))

    @property
    def changed(self):
        """Whether there are changes not yet saved."""
        flag = ctypes.c_int()
        self._check(_lib.tvx_settings_is_changed(self._h(), ctypes.byref(flag)))
        return bool(flag.value)

    def save(self):
        """Saves what changed, merged into the file as it is now when another program
        wrote it meanwhile. Raises WriteError (BusyError while another program holds the
        file) when the file cannot be written; the old file then stays as it was."""
        self._check(_lib.tvx_settings_save(self._h()))

    def has_file_changed(self):
        """Whether another program wrote, replaced or removed the file since these
        settings last read or saved it (a status check; nothing is read)."""
        flag = ctypes.c_int()
        self._check(_lib.tvx_settings_has_file_changed(self._h(), ctypes.byref(flag)))
        return bool(flag.value)

    def reload(self):
        """Reads the file again. Raises RefusedValueError while there are unsaved
        changes: save() them first (it merges them into the file as it is now)."""
        self._check(_lib.tvx_settings_reload(self._h()))

    def set_lock_wait(self, milliseconds):
        """How long a save waits for another program to release the file (default 5000
        ms; 0: not at all) before it raises BusyError."""
        if isinstance(milliseconds, bool) or not isinstance(milliseconds, numbers.Integral):
            raise WrongTypeError("the lock wait takes an int, not %s" % type(milliseconds).__name__, _WRONG_TYPE)
        if not 0 <= milliseconds < 2 ** 31:
            raise RefusedValueError("the lock wait %d is outside 0 to 2147483647 ms" % milliseconds, _REFUSED)
        self._check(_lib.tvx_settings_set_lock_wait(self._h(), int(milliseconds)))

    # Keys.
    def keys(self, prefix=None):
        """The value keys (below `prefix`: a section, group, list or record), in the
        order of the file."""
        count = ctypes.c_size_t()
        self._check(_lib.tvx_settings_key_count(
            self._h(), None if prefix is None else _encode(prefix, "prefix"), ctypes.byref(count)))
        return [self._text(_lib.tvx_settings_key_name, ctypes.c_size_t(i)) for i in range(count.value)]

    def __iter__(self):
        return iter(self.keys())

    def __len__(self):
        return len(self.keys())

    def __contains__(self, key):
        try:
            self.describe(key)
        except (UnknownKeyError, WrongTypeError):
            return False
        return True

    def describe(self, key):
        """The KeyDescription of a key ("user.ipd", "display.display[0].offset") or of a
        pattern ("display.display[N].offset")."""
        found = _Description()
        found.size = ctypes.sizeof(_Description)
        self._check(_lib.tvx_settings_describe(self._h(), _encode(key), ctypes.byref(found)))
        return KeyDescription(
            pattern=_decode(found.pattern),
            type=_TYPES[found.type] if 0 <= found.type < len(_TYPES) else "unknown", components=found.components,
            unit=_decode(found.unit), default=_decode(found.default_value),
            allowed=_decode(found.allowed),
            minimum=found.minimum if found.has_range else None,
            maximum=found.maximum if found.has_range else None,
            plausible_minimum=found.plausible_minimum if found.has_plausible_range else None,
            plausible_maximum=found.plausible_maximum if found.has_plausible_range else None,
            choices=tuple(_decode(found.choices[i]) for i in range(found.choice_count)),
            max_length=found.max_length or None, read_only=bool(found.read_only),
            description=_decode(found.description))

    def to_dict(self, prefix=None):
        """Every value (below `prefix`) by key, typed."""
        return {key: self[key] for key in self.keys(prefix)}

    # Lists.
    def record_count(self, list_key):
        """The number of records of a list ("display.display")."""
        count = ctypes.c_size_t()
        self._check(_lib.tvx_settings_record_count(self._h(), _encode(list_key, "list"), ctypes.byref(count)))
        return count.value

    def add_record(self, list_key, key_value=None):
        """Appends a record, its key field from `key_value` (text form; None for the
        default); returns its index."""
        index = ctypes.c_size_t()
        raw = None if key_value is None else _encode(key_value, "key_value")
        self._check(_lib.tvx_settings_add_record(self._h(), _encode(list_key, "list"), raw, ctypes.byref(index)))
        return index.value

    def remove_record(self, record):
        """Removes a record ("display.display[1]"); later records move up one place."""
        self._check(_lib.tvx_settings_remove_record(self._h(), _encode(record, "record")))
