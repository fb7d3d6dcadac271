// Stand-in for the host's JniHelper: every static method the app calls records the call, with its
// arguments, so that tests can read back what arrived and in which order.
package com.brightlark.jni;

import java.util.ArrayList;
import java.util.List;

public final class JniHelper {
    private static final List<String> calls = new ArrayList<>();
    /** When set, the next host method throws after recording its call (and clears the flag). */
    public static boolean throwOnNextCall = false;

    private JniHelper() {}

    private static synchronized void record(String call) {
        calls.add(call);
        if (throwOnNextCall) {
            throwOnNextCall = false;
            throw new IllegalStateException("host failure in " + call);
        }
    }

    /** The calls recorded since the last take, oldest first. */
    public static synchronized String[] takeCalls() {
        String[] out = calls.toArray(new String[0]);
        calls.clear();
        return out;
    }

    public static void showToast(String text) { record("showToast(" + text + ")"); }

    public static void transToPFPublish(String audioPath, String scorePath, long seconds) {
        record("transToPFPublish(" + audioPath + ", " + scorePath + ", " + seconds + ")");
    }

    public static void transToVideo() { record("transToVideo()"); }

    public static void prepareRecord() { record("prepareRecord()"); }

    public static void startRecord(String basePath) { record("startRecord(" + basePath + ")"); }

    public static void stopRecord() { record("stopRecord()"); }

    public static void stopPlayRecord() { record("stopPlayRecord()"); }

    public static void clearRecordFile() { record("clearRecordFile()"); }
}
