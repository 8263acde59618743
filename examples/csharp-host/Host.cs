// A small C# host: prints the user's IPD and hand and, given an IPD, sets and saves it.
// Build: mcs -r:/usr/lib/cli/tervox-settings/Tervox.Settings.dll Host.cs, then put
// Tervox.Settings.dll and Tervox.Settings.dll.config beside Host.exe.
// Usage: mono Host.exe [SETTINGS_FILE|-] [IPD]
using System;
using System.Globalization;
using System.IO;

public static class Host
{
    public static int Main(string[] args)
    {
        string path = args.Length > 0 && args[0] != "-" ? args[0] : null;
        try {
            using (var settings = new Tervox.Settings(path)) {
                Console.WriteLine("user.ipd = " + settings.GetDouble("user.ipd").ToString(CultureInfo.InvariantCulture));
                Console.WriteLine("user.hand = " + settings.Get("user.hand"));
                if (args.Length > 1) {
                    settings.Set("user.ipd", double.Parse(args[1], CultureInfo.InvariantCulture));
                    settings.Save();
                    Console.WriteLine("saved user.ipd = " + settings.Get("user.ipd"));
                }
            }
            return 0;
        } catch (Exception e) when (e is ArgumentException || e is IOException || e is FormatException) {
            Console.Error.WriteLine("Host: " + e.Message);
            return 1;
        }
    }
}
