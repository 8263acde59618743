// TervoxSettings.cs: the settings file of the stereoscopic display system, by key, for C#
// hosts (.NET, Mono and game engines). Drop this one file into a project beside the
// shared library (libtervox-settings.dll on Windows, libtervox-settings.so elsewhere).
//
//     using (var settings = new Tervox.Settings()) {   // the file a host loads
//         settings.Set("user.ipd", 0.064);
//         settings.Save();
//     }
//
// Keys are those of `tervox-settings show`: "user.ipd", "display.display[1].offset"; a
// record also by its record key, as the tool's diff prints it: "display.display[id=2].offset".
// Get() gives a value in its text form ("0.064", "left", "(0, 0.1, 0.2)"); the typed
// getters and setters take the key's own type. A refused value or an unknown key throws
// ArgumentException with nothing changed (ImplausibleValueException, one of them, for a
// value outside the plausible range; so does a key, value or path holding a NUL); a file
// that cannot be read throws UnreadableFileException, a write that failed
// WriteFailedException (BusyException while another program holds the file), both
// IOExceptions; a call on a disposed object ObjectDisposedException. A Settings object is
// used by one thread at a time; separate objects may be used by separate threads.
//
// NativeMethods declares the C functions of <tervox/tvx_settings.h> one to one. Texts
// cross as NUL-terminated UTF-8 bytes; the file path as the platform's own 8-bit text.
using System;
using System.Collections.Generic;
using System.IO;
using System.Runtime.InteropServices;
using System.Text;

namespace Tervox
{
    public static class NativeMethods
    {
        public const string Library = "libtervox-settings";
        public const int ApiVersion = 2;

        public const int Ok = 0;
        public const int ErrorInvalidArgument = -1;
        public const int ErrorUnknownKey = -2;
        public const int ErrorWrongType = -3;
        public const int ErrorRefused = -4;
        public const int ErrorImplausible = -5;
        public const int ErrorBufferTooSmall = -6;
        public const int ErrorIo = -7;
        public const int ErrorBusy = -8;
        public const int ErrorNoMemory = -9;
        public const int ErrorInternal = -10;

        [StructLayout(LayoutKind.Sequential)]
        public struct KeyDescription
        {
            public UIntPtr Size;
            public IntPtr Pattern;
            public int Type;
            public uint Components;
            public IntPtr Unit;
            public IntPtr DefaultValue;
            public IntPtr Allowed;
            public int HasRange;
            public double Minimum;
            public double Maximum;
            public int HasPlausibleRange;
            public double PlausibleMinimum;
            public double PlausibleMaximum;
            public uint ChoiceCount;
            public IntPtr Choices;
            public uint MaxLength;
            public int ReadOnly;
            public IntPtr Description;
        }

        private const CallingConvention Cdecl = CallingConvention.Cdecl;

        [DllImport(Library, CallingConvention = Cdecl)]
        public static extern int tvx_settings_api_version();
        [DllImport(Library, CallingConvention = Cdecl)]
        public static extern IntPtr tvx_settings_open([MarshalAs(UnmanagedType.LPStr)] string path);
        [DllImport(Library, CallingConvention = Cdecl)]
        public static extern void tvx_settings_close(IntPtr settings);
        [DllImport(Library, CallingConvention = Cdecl)]
        public static extern int tvx_settings_last_error(IntPtr settings);
        [DllImport(Library, CallingConvention = Cdecl)]
        public static extern IntPtr tvx_settings_error(IntPtr settings);
        [DllImport(Library, CallingConvention = Cdecl)]
        public static extern int tvx_settings_write_failed(IntPtr settings);
        [DllImport(Library, CallingConvention = Cdecl)]
        public static extern UIntPtr tvx_settings_needed_size(IntPtr settings);
        [DllImport(Library, CallingConvention = Cdecl)]
        public static extern int tvx_settings_file_path(IntPtr settings, byte[] buffer, UIntPtr size);
        [DllImport(Library, CallingConvention = Cdecl)]
        public static extern int tvx_settings_get(IntPtr settings, byte[] key, byte[] buffer, UIntPtr size);
        [DllImport(Library, CallingConvention = Cdecl)]
        public static extern int tvx_settings_get_bool(IntPtr settings, byte[] key, out int value);
        [DllImport(Library, CallingConvention = Cdecl)]
        public static extern int tvx_settings_get_int(IntPtr settings, byte[] key, out int value);
        [DllImport(Library, CallingConvention = Cdecl)]
        public static extern int tvx_settings_get_double(IntPtr settings, byte[] key, out double value);
        [DllImport(Library, CallingConvention = Cdecl)]
        public static extern int tvx_settings_get_floats(IntPtr settings, byte[] key, [Out] float[] values, UIntPtr count);
        [DllImport(Library, CallingConvention = Cdecl)]
        public static extern int tvx_settings_set(IntPtr settings, byte[] key, byte[] value);
        [DllImport(Library, CallingConvention = Cdecl)]
        public static extern int tvx_settings_set_forced(IntPtr settings, byte[] key, byte[] value);
        [DllImport(Library, CallingConvention = Cdecl)]
        public static extern int tvx_settings_set_bool(IntPtr settings, byte[] key, int value);
        [DllImport(Library, CallingConvention = Cdecl)]
        public static extern int tvx_settings_set_int(IntPtr settings, byte[] key, int value);
        [DllImport(Library, CallingConvention = Cdecl)]
        public static extern int tvx_settings_set_double(IntPtr settings, byte[] key, double value);
        [DllImport(Library, CallingConvention = Cdecl)]
        public static extern int tvx_settings_set_floats(IntPtr settings, byte[] key, float[] values, UIntPtr count);
        [DllImport(Library, CallingConvention = Cdecl)]
        public static extern int tvx_settings_reset(IntPtr settings, byte[] key);
        [DllImport(Library, CallingConvention = Cdecl)]
        public static extern int tvx_settings_is_changed(IntPtr settings, out int changed);
        [DllImport(Library, CallingConvention = Cdecl)]
        public static extern int tvx_settings_save(IntPtr settings);
        [DllImport(Library, CallingConvention = Cdecl)]
        public static extern int tvx_settings_has_file_changed(IntPtr settings, out int changed);
        [DllImport(Library, CallingConvention = Cdecl)]
        public static extern int tvx_settings_reload(IntPtr settings);
        [DllImport(Library, CallingConvention = Cdecl)]
        public static extern int tvx_settings_set_lock_wait(IntPtr settings, int milliseconds);
        [DllImport(Library, CallingConvention = Cdecl)]
        public static extern int tvx_settings_key_count(IntPtr settings, byte[] prefix, out UIntPtr count);
        [DllImport(Library, CallingConvention = Cdecl)]
        public static extern int tvx_settings_key_name(IntPtr settings, UIntPtr index, byte[] buffer, UIntPtr size);
        [DllImport(Library, CallingConvention = Cdecl)]
        public static extern int tvx_settings_describe(IntPtr settings, byte[] key, ref KeyDescription description);
        [DllImport(Library, CallingConvention = Cdecl)]
        public static extern int tvx_settings_record_count(IntPtr settings, byte[] list, out UIntPtr count);
        [DllImport(Library, CallingConvention = Cdecl)]
        public static extern int tvx_settings_add_record(IntPtr settings, byte[] list, byte[] keyValue, out UIntPtr index);
        [DllImport(Library, CallingConvention = Cdecl)]
        public static extern int tvx_settings_remove_record(IntPtr settings, byte[] record);
    }

    // What a key holds. Type is "bool", "int", "float", "text", "choice", "vector" or
    // "matrix"; Default is in the text form; bounds are NaN where there is no range.
    public sealed class KeyDescription
    {
        public string Pattern { get; internal set; }
        public string Type { get; internal set; }
        public int Components { get; internal set; }
        public string Unit { get; internal set; }
        public string Default { get; internal set; }
        public string Allowed { get; internal set; }
        public double Minimum { get; internal set; }
        public double Maximum { get; internal set; }
        public double PlausibleMinimum { get; internal set; }
        public double PlausibleMaximum { get; internal set; }
        public string[] Choices { get; internal set; }
        public int MaxLength { get; internal set; }
        public bool ReadOnly { get; internal set; }
        public string Description { get; internal set; }
    }

    // A value within the allowed ones but outside the plausible range (an IPD of 64 where
    // metres are stored): SetForced stores it all the same.
    public sealed class ImplausibleValueException : ArgumentException
    {
        public ImplausibleValueException(string message) : base(message, "value") { }
    }

    // The settings file cannot be read: missing, not a settings file, not readable.
    public sealed class UnreadableFileException : IOException
    {
        public UnreadableFileException(string message) : base(message) { }
    }

    // The settings file could not be written (its lock, a read-only file or folder, a full
    // disk, ...); the old file is as it was and unsaved changes stay to be saved again.
    public class WriteFailedException : IOException
    {
        public WriteFailedException(string message) : base(message) { }
    }

    // Another program held the file's write lock longer than the lock wait: try again.
    public sealed class BusyException : WriteFailedException
    {
        public BusyException(string message) : base(message) { }
    }

    public sealed class Settings : IDisposable
    {
        private static readonly string[] TypeNames = { "bool", "int", "float", "text", "choice", "vector", "matrix" };
        private IntPtr handle;

        // The file a host finds at its locations.
        public Settings() : this(null) { }

        // The file at `path` (null: the file a host finds at its locations). Throws
        // UnreadableFileException when it cannot be read (WriteFailedException when the
        // file found at a later location cannot be copied to the user's).
        public Settings(string path)
        {
            if (path != null && path.IndexOf('\0') >= 0)
                throw new ArgumentException("the path holds a NUL character", "path");
            IntPtr opened = NativeMethods.tvx_settings_open(path);
            if (opened == IntPtr.Zero) throw new OutOfMemoryException("the settings cannot be opened: out of memory");
            int code = NativeMethods.tvx_settings_last_error(opened);
            if (code != NativeMethods.Ok) {
                Exception error = ErrorOf(opened, code);
                NativeMethods.tvx_settings_close(opened);
                throw error;
            }
            handle = opened;
        }

        ~Settings() { Close(); }

        // Frees the native object without saving.
        public void Dispose()
        {
            Close();
            GC.SuppressFinalize(this);
        }

        private void Close()
        {
            if (handle != IntPtr.Zero) {
                NativeMethods.tvx_settings_close(handle);
                handle = IntPtr.Zero;
            }
        }

        // The path of the file these settings read and save.
        public string FilePath
        {
            get { return ReadText((h, buffer, size) => NativeMethods.tvx_settings_file_path(h, buffer, size)); }
        }

        // The value of `key` in its text form.
        public string Get(string key)
        {
            byte[] name = Key(key);
            return ReadText((h, buffer, size) => NativeMethods.tvx_settings_get(h, name, buffer, size));
        }

        public bool GetBool(string key)
        {
            int value;
            Check(NativeMethods.tvx_settings_get_bool(Handle, Key(key), out value));
            return value != 0;
        }

        public int GetInt(string key)
        {
            int value;
            Check(NativeMethods.tvx_settings_get_int(Handle, Key(key), out value));
            return value;
        }

        // Float and int keys; a float as the double of its shortest form (0.06).
        public double GetDouble(string key)
        {
            double value;
            Check(NativeMethods.tvx_settings_get_double(Handle, Key(key), out value));
            return value;
        }

        // Float, vector and matrix keys: their 1, 2, 3 or 9 floats (a matrix row by row).
        public float[] GetFloats(string key)
        {
            float[] values = new float[9];
            Check(NativeMethods.tvx_settings_get_floats(Handle, Key(key), values, (UIntPtr)values.Length));
            Array.Resize(ref values, (int)NativeMethods.tvx_settings_needed_size(handle));
            return values;
        }

        // Changes `key` from its text form. Throws ArgumentException when refused.
        public void Set(string key, string value)
        {
            Check(NativeMethods.tvx_settings_set(Handle, Key(key), Value(value)));
        }

        // Stores a value outside the plausible range (but within the allowed values).
        public void SetForced(string key, string value)
        {
            Check(NativeMethods.tvx_settings_set_forced(Handle, Key(key), Value(value)));
        }

        public void Set(string key, bool value)
        {
            Check(NativeMethods.tvx_settings_set_bool(Handle, Key(key), value ? 1 : 0));
        }

        public void Set(string key, int value)
        {
            Check(NativeMethods.tvx_settings_set_int(Handle, Key(key), value));
        }

        public void Set(string key, double value)
        {
            Check(NativeMethods.tvx_settings_set_double(Handle, Key(key), value));
        }

        public void Set(string key, float[] values)
        {
            if (values == null) throw new ArgumentNullException("values");
            Check(NativeMethods.tvx_settings_set_floats(Handle, Key(key), values, (UIntPtr)values.Length));
        }

        // Puts the default back: of a value, a record, a group or a section.
        public void Reset(string key)
        {
            Check(NativeMethods.tvx_settings_reset(Handle, Key(key)));
        }

        // Whether there are changes not yet saved.
        public bool IsChanged
        {
            get {
                int changed;
                Check(NativeMethods.tvx_settings_is_changed(Handle, out changed));
                return changed != 0;
            }
        }

        // Saves what changed, merged into the file as it is now when another program wrote
        // it meanwhile. Throws WriteFailedException when the file cannot be written
        // (BusyException while another program holds it); the old file then stays as it was.
        public void Save()
        {
            Check(NativeMethods.tvx_settings_save(Handle));
        }

        // Whether another program wrote, replaced or removed the file since these settings
        // last read or saved it (a status check; nothing is read).
        public bool HasFileChanged
        {
            get {
                int changed;
                Check(NativeMethods.tvx_settings_has_file_changed(Handle, out changed));
                return changed != 0;
            }
        }

        // Reads the file again. Throws InvalidOperationException while there are unsaved
        // changes: Save() them first (it merges them into the file as it is now).
        public void Reload()
        {
            int code = NativeMethods.tvx_settings_reload(Handle);
            if (code == NativeMethods.ErrorRefused)
                throw new InvalidOperationException(FromUtf8(NativeMethods.tvx_settings_error(handle)));
            Check(code);
        }

        // How long a save waits for another program to release the file (5000 ms unless
        // set; 0: not at all) before it throws BusyException.
        public void SetLockWait(int milliseconds)
        {
            Check(NativeMethods.tvx_settings_set_lock_wait(Handle, milliseconds));
        }

        // Every value key, in the order of the file.
        public string[] Keys
        {
            get { return KeysBelow(null); }
        }

        // The value keys below a section, group, list or record ("user", "display.display[0]").
        public string[] KeysBelow(string prefix)
        {
            UIntPtr count;
            Check(NativeMethods.tvx_settings_key_count(Handle, prefix == null ? null : Utf8(prefix, "prefix"), out count));
            var keys = new string[(int)count];
            for (int i = 0; i < keys.Length; ++i) {
                UIntPtr index = (UIntPtr)i;
                keys[i] = ReadText((h, buffer, size) => NativeMethods.tvx_settings_key_name(h, index, buffer, size));
            }
            return keys;
        }

        // What a key ("user.ipd", "display.display[0].offset") or pattern
        // ("display.display[N].offset") holds.
        public KeyDescription Describe(string key)
        {
            var found = new NativeMethods.KeyDescription();
            found.Size = (UIntPtr)Marshal.SizeOf(typeof(NativeMethods.KeyDescription));
            Check(NativeMethods.tvx_settings_describe(Handle, Key(key), ref found));
            var choices = new string[found.ChoiceCount];
            for (int i = 0; i < choices.Length; ++i)
                choices[i] = FromUtf8(Marshal.ReadIntPtr(found.Choices, i * IntPtr.Size));
            return new KeyDescription {
                Pattern = FromUtf8(found.Pattern),
                Type = found.Type >= 0 && found.Type < TypeNames.Length ? TypeNames[found.Type] : "unknown",
                Components = (int)found.Components,
                Unit = FromUtf8(found.Unit),
                Default = FromUtf8(found.DefaultValue),
                Allowed = FromUtf8(found.Allowed),
                Minimum = found.HasRange != 0 ? found.Minimum : double.NaN,
                Maximum = found.HasRange != 0 ? found.Maximum : double.NaN,
                PlausibleMinimum = found.HasPlausibleRange != 0 ? found.PlausibleMinimum : double.NaN,
                PlausibleMaximum = found.HasPlausibleRange != 0 ? found.PlausibleMaximum : double.NaN,
                Choices = choices,
                MaxLength = (int)found.MaxLength,
                ReadOnly = found.ReadOnly != 0,
                Description = FromUtf8(found.Description),
            };
        }

        // The number of records of a list ("display.display").
        public int RecordCount(string list)
        {
            UIntPtr count;
            Check(NativeMethods.tvx_settings_record_count(Handle, Key(list), out count));
            return (int)count;
        }

        // Appends a record, its key field from `keyValue` (text form; null for the
        // default); returns its index.
        public int AddRecord(string list, string keyValue)
        {
            UIntPtr index;
            Check(NativeMethods.tvx_settings_add_record(Handle, Key(list), keyValue == null ? null : Utf8(keyValue, "keyValue"), out index));
            return (int)index;
        }

        // Removes a record ("display.display[1]"); later records move up one place.
        public void RemoveRecord(string record)
        {
            Check(NativeMethods.tvx_settings_remove_record(Handle, Key(record)));
        }

        private IntPtr Handle
        {
            get {
                if (handle == IntPtr.Zero) throw new ObjectDisposedException("Tervox.Settings");
                return handle;
            }
        }

        private delegate int TextCall(IntPtr settings, byte[] buffer, UIntPtr size);

        private string ReadText(TextCall call)
        {
            byte[] buffer = new byte[256];
            while (true) {
                int code = call(Handle, buffer, (UIntPtr)buffer.Length);
                if (code == NativeMethods.ErrorBufferTooSmall) {
                    buffer = new byte[(int)NativeMethods.tvx_settings_needed_size(handle)];
                    continue;
                }
                Check(code);
                int length = Array.IndexOf(buffer, (byte)0);
                return Encoding.UTF8.GetString(buffer, 0, length < 0 ? buffer.Length : length);
            }
        }

        private void Check(int code)
        {
            if (code != NativeMethods.Ok) throw ErrorOf(handle, code);
        }

        // The exception for the failed call `code` of the native object `settings`.
        private static Exception ErrorOf(IntPtr settings, int code)
        {
            string message = FromUtf8(NativeMethods.tvx_settings_error(settings));
            switch (code) {
                case NativeMethods.ErrorUnknownKey:
                    return new ArgumentException(message, "key");
                case NativeMethods.ErrorImplausible:
                    return new ImplausibleValueException(message);
                case NativeMethods.ErrorInvalidArgument:
                case NativeMethods.ErrorWrongType:
                case NativeMethods.ErrorRefused:
                    return new ArgumentException(message, "value");
                case NativeMethods.ErrorIo:
                    if (NativeMethods.tvx_settings_write_failed(settings) != 0) return new WriteFailedException(message);
                    return new UnreadableFileException(message);
                case NativeMethods.ErrorBusy:
                    return new BusyException(message);
                case NativeMethods.ErrorNoMemory:
                    return new OutOfMemoryException(message);
                default:
                    return new InvalidOperationException(message);
            }
        }

        private static byte[] Key(string key)
        {
            if (key == null) throw new ArgumentNullException("key");
            return Utf8(key, "key");
        }

        private static byte[] Value(string value)
        {
            if (value == null) throw new ArgumentNullException("value");
            return Utf8(value, "value");
        }

        // Texts go to the library NUL-terminated: one holding a NUL would be cut short
        // there, and one that is not valid UTF-16 (a lone surrogate) has no UTF-8 form, so
        // both are refused rather than passed on changed.
        private static readonly Encoding StrictUtf8 = new UTF8Encoding(false, true);

        private static byte[] Utf8(string text, string parameter)
        {
            if (text.IndexOf('\0') >= 0)
                throw new ArgumentException("the text holds a NUL character, which no key or value holds", parameter);
            try {
                return StrictUtf8.GetBytes(text + "\0");
            } catch (EncoderFallbackException e) {
                throw new ArgumentException("the text is not valid UTF-16: " + e.Message, parameter);
            }
        }

        private static string FromUtf8(IntPtr text)
        {
            if (text == IntPtr.Zero) return null;
            var bytes = new List<byte>();
            for (int i = 0; ; ++i) {
                byte b = Marshal.ReadByte(text, i);
                if (b == 0) break;
                bytes.Add(b);
            }
            return Encoding.UTF8.GetString(bytes.ToArray());
        }
    }
}
