// The service: a named module's handler registered with the bridge; onStop leaves a line in BEAT_LOG.
// SPDX-License-Identifier: Apache-2.0
package org.example.app;
import com.plovatek.wyr.ServiceStatusHandler;
import com.plovatek.wyr.ServiceStatusManager;
import java.nio.file.*;
public class Beat implements ServiceStatusHandler {
    private static final java.util.concurrent.CountDownLatch stopped = new java.util.concurrent.CountDownLatch(1);
    public boolean canPause() { return false; }
    public boolean onPause() { return false; }
    public boolean onContinue() { return false; }
    public boolean onStop() {
        try { Files.writeString(Paths.get(System.getenv("BEAT_LOG")), "onStop in " + Beat.class.getModule().getName() + "\n"); }
        catch (java.io.IOException e) { throw new java.io.UncheckedIOException(e); }
        stopped.countDown();
        return true;
    }
    public static void main(String[] args) throws Exception {
        ServiceStatusManager.setServiceStatusHandler(new Beat());
        Files.writeString(Paths.get(System.getenv("BEAT_LOG") + ".ready"), "service " + ServiceStatusManager.isRunAsService);
        stopped.await();
    }
}
