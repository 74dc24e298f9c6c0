// A desktop program's stand-in: records what it was given and which processes it has beside it.
// SPDX-License-Identifier: Apache-2.0
package desktest;

import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Paths;

public class Desk {
    // Arguments: the report file, then words to print on standard output and standard error. Started
    // without arguments it reports to the file its desk.report property names. As a service it says so.
    public static void main(String[] args) throws Exception {
        StringBuilder report = new StringBuilder("args");
        for (String arg : args)
            report.append(' ').append(arg);
        report.append('\n');
        if (runsAsService())
            report.append("service\n");
        // A console of its own shows as a console host process started by the launcher.
        ProcessHandle.current().children().forEach(
            child -> report.append("child ").append(child.info().command().orElse("?")).append('\n'));
        String target = args.length > 0 ? args[0] : System.getProperty("desk.report");
        Files.write(Paths.get(target), report.toString().getBytes(StandardCharsets.UTF_8));
        if (args.length > 1) {
            System.out.println("out " + args[1]);
            System.err.println("err " + args[1]);
        }
    }

    // The bridge's flag, which the launcher sets before main in service mode; read by name, so that
    // the program needs no bridge to build or run.
    static boolean runsAsService() {
        try {
            return Class.forName("com.plovatek.wyr.ServiceStatusManager").getField("isRunAsService").getBoolean(null);
        } catch (ReflectiveOperationException absent) {
            return false;
        }
    }
}
