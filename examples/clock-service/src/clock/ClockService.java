// The service example: a worker writes the time to a log file every second; pause, continue and stop reach it.
// SPDX-License-Identifier: Apache-2.0
package clock;

import java.io.File;
import java.io.FileOutputStream;
import java.io.IOException;
import java.io.OutputStreamWriter;
import java.io.Writer;
import java.text.SimpleDateFormat;
import java.util.Date;

import com.plovatek.wyr.ServiceStatusHandler;
import com.plovatek.wyr.ServiceStatusManager;

public final class ClockService implements ServiceStatusHandler {
    private final File log;
    // How many lines the worker writes before it ends by itself; 0 means until stopped.
    private final int limit;
    private boolean paused;
    private boolean stopped;
    private boolean finished;

    private ClockService(File log, int limit) {
        this.log = log;
        this.limit = limit;
    }

    /** Arguments: [TICKS]; the log is the clock.log property, else clock-service.log beside the executable. */
    public static void main(String[] args) throws Exception {
        int limit = 0;
        if (args.length > 0) {
            try {
                limit = Integer.parseInt(args[0]);
            } catch (NumberFormatException notNumber) {
                System.err.println("usage: clock-service /test [TICKS]");
                System.exit(2);
            }
        }
        String logName = System.getProperty("clock.log");
        File log = logName != null ? new File(logName)
                                   : new File(System.getProperty("application.home", ""), "clock-service.log");
        final ClockService service = new ClockService(log, limit);
        // Outside service mode this does nothing: under /test the clock runs until its ticks are
        // done or the console's Ctrl+C ends it.
        ServiceStatusManager.setServiceStatusHandler(service);
        service.record("started " + (ServiceStatusManager.isRunAsService ? "as a service" : "in the console")
                       + ", writing to " + log.getPath());
        Thread worker = new Thread(new Runnable() {
            public void run() {
                service.tickUntilStopped();
            }
        }, "clock worker");
        worker.start();
        worker.join();
    }

    public boolean canPause() {
        return true;
    }

    public synchronized boolean onPause() {
        paused = true;
        record("paused");
        return true;
    }

    public synchronized boolean onContinue() {
        paused = false;
        notifyAll();
        record("continued");
        return true;
    }

    /** The launcher ends the program right after this returns, so wait for the worker's last line. */
    public synchronized boolean onStop() {
        stopped = true;
        notifyAll();
        while (!finished) {
            try {
                wait();
            } catch (InterruptedException interrupted) {
                break;
            }
        }
        return true;
    }

    private synchronized void tickUntilStopped() {
        SimpleDateFormat clock = new SimpleDateFormat("HH:mm:ss");
        int ticks = 0;
        try {
            while (!stopped && (limit == 0 || ticks < limit)) {
                if (paused) {
                    wait();
                    continue;
                }
                ticks++;
                record("tick " + ticks + " at " + clock.format(new Date()));
                // wait() rather than sleep(): it gives the monitor to pause, continue and stop.
                wait(1000);
            }
        } catch (InterruptedException interrupted) {
            Thread.currentThread().interrupt();
        }
        record(stopped ? "stopped after " + ticks + " ticks" : "done after " + ticks + " ticks");
        finished = true;
        notifyAll();
    }

    private synchronized void record(String line) {
        System.out.println("clock-service: " + line);
        try {
            Writer writer = new OutputStreamWriter(new FileOutputStream(log, true), "UTF-8");
            try {
                writer.write(line + System.getProperty("line.separator"));
            } finally {
                writer.close();
            }
        } catch (IOException unwritable) {
            System.err.println("clock-service: cannot write " + log.getPath() + ": " + unwritable.getMessage());
        }
    }
}
