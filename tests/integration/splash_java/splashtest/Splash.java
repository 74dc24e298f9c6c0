// SPDX-License-Identifier: Apache-2.0
package splashtest;

import java.awt.HeadlessException;
import java.awt.SplashScreen;
import java.nio.file.Files;
import java.nio.file.Paths;

/** Says what splash screen the program sees, then waits, while it shows, until the file args[0] exists. */
public class Splash {
    public static void main(String[] args) throws Exception {
        String seen;
        try {
            SplashScreen splash = SplashScreen.getSplashScreen();
            seen = splash == null ? "no splash screen"
                : "splash " + splash.getImageURL() + " " + splash.getSize().width + "x" + splash.getSize().height;
        } catch (HeadlessException noDisplay) {
            seen = "no display";
        }
        System.out.println(seen);
        System.out.flush();
        for (int waited = 0; waited < 600 && args.length > 0 && !Files.exists(Paths.get(args[0])); waited++)
            Thread.sleep(100);
    }
}
