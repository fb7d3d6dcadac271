// A host class that lacks the app's methods: some names exist with other signatures (or as instance
// methods), the rest are missing, so every look-up by name and signature fails.
package com.brightlark.jni;

import java.util.ArrayList;
import java.util.List;

public final class JniHelper {
    private static final List<String> calls = new ArrayList<>();

    private static synchronized void record(String call) { calls.add(call); }

    public static synchronized String[] takeCalls() {
        String[] out = calls.toArray(new String[0]);
        calls.clear();
        return out;
    }

    public static void showToast(String text, int duration) { record("showToast(" + text + ", " + duration + ")"); }

    public static void transToPFPublish(String audioPath, String scorePath, int seconds) {
        record("transToPFPublish(" + audioPath + ", " + scorePath + ", " + seconds + ")");
    }

    public static int transToVideo() {
        record("transToVideo()");
        return 0;
    }

    public void prepareRecord() { record("prepareRecord()"); }
}
