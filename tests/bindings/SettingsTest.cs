// Tests of TervoxSettings.cs over the shared library of the build, run with mono.
// Usage: mono SettingsTest.exe WORK_FOLDER   (TERVOX_SAMPLE names the sample file)
using System;
using System.IO;
using System.Linq;

public static class SettingsTest
{
    private static int failures;
    private static string work;

    private static void Check(bool condition, string what)
    {
        if (!condition) {
            Console.Error.WriteLine("failed: " + what);
            ++failures;
        }
    }

    private static void Throws<T>(Action action, string what) where T : Exception
    {
        try {
            action();
            Check(false, what + ": no exception");
        } catch (T e) {
            Check(e.Message.Length > 0, what + ": a message");
        } catch (Exception e) {
            Check(false, what + ": " + e.GetType().Name + " " + e.Message);
        }
    }

    private static string Sample(string name)
    {
        string path = Path.Combine(work, name);
        File.Copy(Environment.GetEnvironmentVariable("TERVOX_SAMPLE"), path, true);
        return path;
    }

    private static void Values()
    {
        using (var s = new Tervox.Settings(Sample("values.xml"))) {
            Check(s.Get("user.ipd") == "0.063", "text form");
            Check(s.GetDouble("user.ipd") == 0.063, "double");
            Check(s.GetInt("calibration.stylus.exposure") == 8, "int");
            Check(s.GetBool("user.saw_tlc"), "bool");
            Check(s.GetFloats("display.display[1].offset").SequenceEqual(new[] { 0.6f, 0f, -0.1f }), "vector");
            Check(s.Get("tracker.device[name=\"Display tracker\"].target[type=PRIMARY].name") == "Stylus", "record by its key");
            Check(s.GetFloats("display.display[id=2].offset").SequenceEqual(new[] { 0.6f, 0f, -0.1f }), "vector of a record by its key");
            Check(s.GetFloats("tracker.device[0].rotation").Length == 9, "matrix");
            Check(s.Keys.Length > 50 && s.Keys[0] == "version", "keys");
            Check(s.KeysBelow("user").Length == 11, "keys below");
            Check(s.FilePath.EndsWith("values.xml"), "file path");
            var ipd = s.Describe("user.ipd");
            Check(ipd.Type == "float" && ipd.Unit == "m" && ipd.Default == "0.06", "describe");
            Check(ipd.PlausibleMinimum == 0.04 && double.IsNaN(ipd.Minimum), "describe ranges");
            Check(s.Describe("user.hand").Choices.SequenceEqual(new[] { "left", "right" }), "choices");
            Check(s.RecordCount("display.display") == 2, "record count");
        }
    }

    private static void Changes()
    {
        string path = Sample("changes.xml");
        using (var s = new Tervox.Settings(path)) {
            s.Set("user.ipd", 0.064);
            s.Set("user.hand", "LEFT");
            s.Set("user.saw_tlc", false);
            s.Set("calibration.stylus.exposure", 100);
            s.Set("display.display[1].offset", new[] { 0.5f, 0.25f, -0.125f });
            s.Set("user.audio.output_device", "Kopfh\u00f6rer");
            s.SetForced("user.scale", "250");
            int added = s.AddRecord("display.display", "7");
            s.Set("display.display[" + added + "].name", "Wall");
            s.Set("calibration.stylus.threshold", 100);
            s.Reset("calibration.stylus.threshold");
            Check(s.IsChanged, "changed");
            s.Save();
            Check(!s.IsChanged, "saved");
        }
        using (var s = new Tervox.Settings(path)) {
            Check(s.Get("user.ipd") == "0.064" && s.Get("user.hand") == "left", "saved values");
            Check(!s.GetBool("user.saw_tlc") && s.GetInt("calibration.stylus.exposure") == 100, "saved typed values");
            Check(s.Get("display.display[1].offset") == "(0.5, 0.25, -0.125)", "saved vector");
            Check(s.Get("user.audio.output_device") == "Kopfh\u00f6rer", "saved text");
            Check(s.Get("display.display[2].name") == "Wall" && s.Get("calibration.stylus.threshold") == s.Describe("calibration.stylus.threshold").Default, "saved record and reset");
        }
    }

    private static void BadInput()
    {
        string path = Sample("bad.xml");
        byte[] before = File.ReadAllBytes(path);
        using (var s = new Tervox.Settings(path)) {
            Throws<ArgumentException>(() => s.Get("user.ipdd"), "unknown key");
            Throws<ArgumentException>(() => s.Set("display.display[5].name", "x"), "no such record");
            Throws<ArgumentException>(() => s.GetInt("user.ipd"), "wrong typed getter");
            Throws<ArgumentException>(() => s.Set("user.ipd", true), "wrong typed setter");
            Throws<ArgumentException>(() => s.Set("user.ipd", "wide"), "not a number");
            Throws<ArgumentException>(() => s.Set("calibration.stylus.exposure", 500), "outside the range");
            Throws<Tervox.ImplausibleValueException>(() => s.Set("user.ipd", 64.0), "implausible");
            Throws<ArgumentException>(() => s.Set("display.display[1].offset", new[] { 1f, 2f }), "two floats for three");
            Throws<ArgumentNullException>(() => s.Get(null), "null key");
            Throws<ArgumentNullException>(() => s.Set("user.hand", (string)null), "null value");
            Throws<ArgumentNullException>(() => s.Set("user.ipd", (float[])null), "null floats");
            Throws<ArgumentException>(() => s.AddRecord("display.display", "2"), "a display id in use");
            Throws<ArgumentException>(() => s.Set("user.audio.output_device", "a\0b"), "a NUL in a value");
            Throws<ArgumentException>(() => s.Get("user.ipd\0x"), "a NUL in a key");
            Throws<ArgumentException>(() => s.Set("user.audio.output_device", "a\ud800"), "a lone surrogate");
            Check(!s.IsChanged, "nothing changed");
            s.Save();
        }
        Check(File.ReadAllBytes(path).SequenceEqual(before), "nothing written");

        string missing = Path.Combine(work, "Missing.xml");
        File.Delete(missing);
        Throws<Tervox.UnreadableFileException>(() => new Tervox.Settings(missing), "a missing file");
        Check(!File.Exists(missing), "no file made");
        string broken = Path.Combine(work, "Broken.xml");
        File.WriteAllText(broken, "<Settings><User");
        Throws<Tervox.UnreadableFileException>(() => new Tervox.Settings(broken), "a broken file");
        Check(File.ReadAllText(broken) == "<Settings><User", "the broken file kept");
        Throws<ArgumentException>(() => new Tervox.Settings(path + "\0x"), "a NUL in the path");

        var disposed = new Tervox.Settings(path);
        disposed.Dispose();
        disposed.Dispose();
        Throws<ObjectDisposedException>(() => disposed.Get("user.ipd"), "disposed");
    }

    private static void SaveFails()
    {
        string path = Sample("fails.xml");
        using (var s = new Tervox.Settings(path)) {
            s.Set("user.hand", "left");
            File.Delete(path);
            Directory.CreateDirectory(path);
            Throws<Tervox.WriteFailedException>(() => s.Save(), "a folder in place of the file");
            Check(s.IsChanged, "still changed");
            Directory.Delete(path);
            File.Delete(path + ".lock");
            Directory.CreateDirectory(path + ".lock");
            Throws<Tervox.WriteFailedException>(() => s.Save(), "a folder in place of the lock file");
            Directory.Delete(path + ".lock");
            s.Save();
        }
        using (var s = new Tervox.Settings(path))
            Check(s.Get("user.hand") == "left", "saved after all");

        // A write that failed is not an unreadable file, and a busy file is one of them.
        Check(!typeof(Tervox.UnreadableFileException).IsAssignableFrom(typeof(Tervox.WriteFailedException)) &&
              typeof(Tervox.WriteFailedException).IsAssignableFrom(typeof(Tervox.BusyException)) &&
              typeof(IOException).IsAssignableFrom(typeof(Tervox.WriteFailedException)), "the kinds of IOException");
        string readOnly = Sample("read-only.xml");
        File.SetAttributes(readOnly, FileAttributes.ReadOnly);
        using (var s = new Tervox.Settings(readOnly)) {
            s.Set("user.hand", "left");
            Throws<Tervox.WriteFailedException>(() => s.Save(), "a read-only file");
        }
        File.SetAttributes(readOnly, FileAttributes.Normal);
    }

    private static void ChangedMeanwhile()
    {
        string path = Sample("meanwhile.xml");
        using (var mine = new Tervox.Settings(path)) {
            using (var other = new Tervox.Settings(path)) {
                Check(!mine.HasFileChanged, "not changed yet");
                other.Set("user.hand", "left");
                other.Save();
            }
            Check(mine.HasFileChanged, "changed by another");
            mine.Set("calibration.stylus.exposure", 9);
            Throws<InvalidOperationException>(() => mine.Reload(), "a reload over unsaved changes");
            mine.Save();
            mine.Reload();
            Check(mine.Get("user.hand") == "left" && mine.GetInt("calibration.stylus.exposure") == 9, "reloaded");
            Throws<ArgumentException>(() => mine.SetLockWait(-1), "a negative lock wait");
        }
        using (var s = new Tervox.Settings(path))
            Check(s.Get("user.hand") == "left" && s.GetInt("calibration.stylus.exposure") == 9, "both kept");
    }

    public static int Main(string[] args)
    {
        work = args[0];
        Directory.CreateDirectory(work);
        Values();
        Changes();
        BadInput();
        SaveFails();
        ChangedMeanwhile();
        Console.WriteLine(failures == 0 ? "C# bindings: all checks passed" : failures + " checks failed");
        return failures == 0 ? 0 : 1;
    }
}
