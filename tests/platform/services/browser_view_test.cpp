// The small browser core: pages over HTTP, parsed, with their scripts bounded in time and memory,
// navigations asked of the delegate with their types, messages and panels of the page surface.
#include "services/browser_view.h"

#include "support/app_test.h"
#include "support/sanitizers.h"

namespace browser_view_test {

// Stands in for the app behind the view: it keeps what it was told in order and answers from
// fields the test may change between steps. Left alone, it allows navigations, ends alerts at
// once, answers prompts with their default plus "!" and holds confirms.
struct RecordingDelegate : sdk::BrowserViewDelegate {
  std::vector<std::string> events;
  std::vector<sdk::NavigationAction> decisions;
  std::vector<sdk::ScriptMessage> messages;
  std::vector<std::string> panels;
  std::function<bool(const sdk::NavigationAction&)> allow = [](const sdk::NavigationAction&) { return true; };
  std::optional<bool> confirmAnswer;  // unset: the confirm waits for the test's answer
  // Completions moved in here keep the page's script waiting. Calling an entry answers it;
  // overwriting an entry drops it unanswered.
  std::vector<std::function<void(bool)>> heldConfirms;
  std::vector<std::function<void(std::optional<std::string>)>> heldPrompts;
  bool holdPrompts = false;
  bool holdAlerts = false;  // alerts stay open until the test answers them
  std::function<void()> whileAlert;  // runs while an alert shows
  std::vector<std::function<void()>> heldAlerts;

  // Recorded before allow is asked, so a refused navigation still appears in decisions.
  bool decidePolicyForNavigationAction(sdk::BrowserView&, const sdk::NavigationAction& action) override {
    decisions.push_back(action);
    return allow(action);
  }
  void didStartProvisionalNavigation(sdk::BrowserView&) override { events.push_back("start"); }
  void didCommitNavigation(sdk::BrowserView&) override { events.push_back("commit"); }
  void didFinishNavigation(sdk::BrowserView&) override { events.push_back("finish"); }
  void didFailNavigation(sdk::BrowserView&, const fnd::Error& e) override {
    events.push_back("fail " + std::to_string(e.code));
  }
  // The order matters: whileAlert runs before done is called or stored, so the hook acts while the
  // alert still counts as open.
  void runJavaScriptAlertPanel(sdk::BrowserView&, const std::string& m, std::function<void()> done) override {
    panels.push_back("alert " + m);
    if (whileAlert) whileAlert();
    if (holdAlerts) heldAlerts.push_back(std::move(done));
    else done();
  }
  void runJavaScriptConfirmPanel(sdk::BrowserView&, const std::string& m, std::function<void(bool)> done) override {
    panels.push_back("confirm " + m);
    if (confirmAnswer) done(*confirmAnswer);
    else heldConfirms.push_back(std::move(done));
  }
  void runJavaScriptTextInputPanel(sdk::BrowserView&, const std::string& p, const std::string& d,
                                   std::function<void(std::optional<std::string>)> done) override {
    panels.push_back("prompt " + p + "|" + d);
    if (holdPrompts) heldPrompts.push_back(std::move(done));
    else done(d + "!");
  }
  void didReceiveScriptMessage(sdk::BrowserView&, const sdk::ScriptMessage& m) override { messages.push_back(m); }
};

class BrowserViewTest : public AppTest {
 protected:
  // The view starts outside any window. Tests that depend on full timer speed add it to one
  // themselves.
  void SetUp() override {
    AppTest::SetUp();
    view = ui::make<sdk::BrowserView>(ui::Rect{0, 0, 375, 667});
    view->setDelegate(delegate);
  }
  void TearDown() override {
    // The limits are shared by the whole process and tests assign to them, so they go back to
    // their defaults here. Otherwise a 0.2 s limit would carry over into the next test.
    sdk::ScriptContext::defaultLimits() = {};
    AppTest::TearDown();
  }
  void page(const std::string& path, const std::string& html) {
    StoreReply r;
    r.body = html;
    r.contentType = "text/html;charset=UTF-8";
    // Registered for any method, so the same page answers both a link's GET and a form's POST.
    store.reply("*", path, r);
  }
  // Loads and waits for the finish (or a failure).
  bool load(const std::string& path) {
    view->loadRequest(fnd::HttpRequest("GET", store.url(path)));
    // A failed load also ends the wait with true, so a test that cares about the outcome checks
    // the events or the URL as well.
    return waitFor([&] { return !view->isLoading(); });
  }
  // The index counts from zero over the tappable items, links included, while the rendered text
  // numbers them from one: tapControl(1) presses "[2]". An index out of range throws, and an item
  // that is no control fails the assertion.
  void tapControl(std::size_t n) {
    auto control = std::dynamic_pointer_cast<ui::Control>(ui::renderTree(*view).tappable.at(n).lock());
    ASSERT_NE(control, nullptr);
    control->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
  }
  // For scripts that end before evaluateJavaScript returns. The callback writes to a local, so a
  // script that waits for a held panel must go through evaluateJavaScript directly, with a result
  // variable that outlives the wait. An error comes back as a string starting with "error: ".
  fnd::Value eval(const std::string& script) {
    fnd::Value out = "unset";
    view->evaluateJavaScript(script, [&](const fnd::Value& v, const std::optional<fnd::Error>& e) {
      out = e ? fnd::Value("error: " + e->localizedDescription) : v;
    });
    return out;
  }

  // Declared before the view, so the fixture lets go of its view first and its delegate
  // afterwards.
  std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
  std::shared_ptr<sdk::BrowserView> view;
};

// Each script adds its mark to one array, so the joined text proves the order. "string" is the
// type of early, which shows that the first user script ran ahead of the page's own.
TEST_F(BrowserViewTest, APageShowsItsTextLinksAndFormsAfterItsScriptsRanInOrder) {
  // Falls back to an empty array if order is missing. Run too early, its mark would be lost when
  // the inline script assigns order anew.
  page("/lib.js", "var order = (window.order || []).concat('linked');");
  page("/a/page.html", R"(<!DOCTYPE html><html><head><title>分类 &amp; 更多</title>
      <script>var order = ['inline1', typeof early];</script><script src="../lib.js"></script></head>
      <body><h1>冰箱</h1><p>两门  <b>大</b>容量</p><a href="list/7.html">七号列表</a>
      <div><div><a href="#top">回到顶部</a></div></div>
      <form action="/save" method="post"><input type="hidden" name="k" value="1"><input name="q" placeholder="名称">
      <button>保存</button></form>
      <script>order.push(document.readyState); document.title = 'T:' + document.title;</script></body></html>)");
  // The first flag chooses the moment: true runs the script before the page's own, false once the
  // document is complete, as "end:complete" shows.
  view->addUserScript({"var early = 'start';", true, true});
  view->addUserScript({"order.push('end:' + document.readyState);", false, true});
  ASSERT_TRUE(load("/a/page.html"));
  EXPECT_EQ(delegate->events, (std::vector<std::string>{"start", "commit", "finish"}));
  EXPECT_EQ(eval("order.join()"), "inline1,string,linked,loading,end:complete");
  EXPECT_EQ(view->title(), "T:分类 & 更多");
  EXPECT_EQ(view->URL(), store.url("/a/page.html"));
  EXPECT_DOUBLE_EQ(view->estimatedProgress(), 1.0);

  // The text checks cover layout rules too: two spaces shrink to one, bold text joins its
  // paragraph's label, and the hidden input takes no number, so the text field is [3] and the save
  // button [4].
  const std::string shown = ui::render(*view);
  for (const char* line : {"WebPage \"T:分类 & 更多\"", "Label \"冰箱\"", "Label \"两门 大容量\"",
                           "[1] Button \"七号列表\"", "[2] Button \"回到顶部\"", "[3] TextField", "[4] Button \"保存\""})
    EXPECT_NE(shown.find(line), std::string::npos) << line << " in\n" << shown;
}

TEST_F(BrowserViewTest, EveryNavigationIsDecidedWithItsTypeAndARefusalFetchesNothing) {
  // Tappable items in order: links 0 to 2, the text field 3, the submit button 4, the script
  // button 5. The taps below depend on this order.
  page("/p/one.html", R"(<a href="two.html">二</a><a href="#part">段</a><a href="tel:10086">电话</a>
      <form action="/p/two.html" method="post"><input name="q" value="x y"><button>提交</button></form>
      <button onclick="location.href = '/p/two.html?from=script'">脚本</button>)");
  page("/p/two.html", "<title>二</title>");
  ASSERT_TRUE(load("/p/one.html"));
  using T = sdk::NavigationType;
  struct Case {
    std::function<void()> act;
    T type;
    std::string url, method;
  };
  // The last case starts with a tap, yet its type is Other, because the onclick script makes the
  // navigation and not the tap itself. The tel address passes through unresolved.
  const std::vector<Case> cases = {
      {[&] { view->tapLink(0); }, T::LinkActivated, store.url("/p/two.html"), "GET"},
      {[&] { view->tapLink(2); }, T::LinkActivated, "tel:10086", "GET"},
      {[&] { eval("location.href = 'two.html?n=1'"); }, T::Other, store.url("/p/two.html?n=1"), "GET"},
      {[&] { tapControl(5); }, T::Other, store.url("/p/two.html?from=script"), "GET"},
  };
  delegate->allow = [](const sdk::NavigationAction&) { return false; };
  const auto sent = store.count();
  for (const auto& c : cases) {
    // Cleared for each case, so entry 0 is the decision this act caused.
    delegate->decisions.clear();
    c.act();
    // A navigation may be decided only after act has returned, so the test waits rather than
    // looking at once.
    ASSERT_TRUE(waitFor([&] { return !delegate->decisions.empty(); })) << c.url;
    EXPECT_EQ(delegate->decisions[0].navigationType, c.type) << c.url;
    EXPECT_EQ(delegate->decisions[0].request.url, c.url);
    EXPECT_EQ(delegate->decisions[0].mainDocumentURL, c.url);
    EXPECT_TRUE(delegate->decisions[0].targetIsMainFrame);
  }
  EXPECT_EQ(store.count(), sent) << "a refused navigation fetches nothing";
  // A refusal leaves the page in place. The cases rely on this as well: 'two.html?n=1' resolves
  // against /p/one.html although other navigations were tried before it.
  EXPECT_EQ(view->URL(), store.url("/p/one.html"));

  // Allowed: the form posts its fields (typed text included); the script's navigation follows.
  delegate->allow = [](const sdk::NavigationAction&) { return true; };
  delegate->decisions.clear();
  // The items are weak pointers into the view's tree and are locked for use. The text must be set
  // before the submit button is pressed, since the form reads its fields then.
  auto tappable = ui::renderTree(*view).tappable;
  std::dynamic_pointer_cast<ui::TextField>(tappable[3].lock())->setText("冰 箱");
  tapControl(4);
  ASSERT_TRUE(waitFor([&] { return view->URL() == store.url("/p/two.html"); }));
  EXPECT_EQ(delegate->decisions[0].navigationType, T::FormSubmitted);
  EXPECT_EQ(store.last().method, "POST");
  // The typed text replaces the "x y" from the markup, and its space and Chinese characters
  // survive the form's encoding.
  EXPECT_EQ(store.last().form("q"), "冰 箱");

  // A link to a place of the same page moves within it: decided, nothing fetched.
  ASSERT_TRUE(load("/p/one.html"));
  const auto before = store.count();
  // No wait is needed here: the address has changed by the time tapLink returns.
  ASSERT_TRUE(view->tapLink(1));
  EXPECT_EQ(view->URL(), store.url("/p/one.html#part"));
  EXPECT_EQ(store.count(), before);
}

TEST_F(BrowserViewTest, MessagesAndPanelsReachTheDelegateWithTheirValues) {
  page("/m.html", "<p>m</p>");
  // The name is registered before the load. A name that was not, such as "other" below, is
  // undefined to the page rather than a handler that does nothing.
  view->addScriptMessageHandler("YP_qvk");
  ASSERT_TRUE(load("/m.html"));
  eval("window.webkit.messageHandlers.YP_qvk.postMessage({method: 'user_auth', params: {a: [1, 'x']}});");
  EXPECT_TRUE(delegate->messages.empty()) << "delivered after the posting script";
  ASSERT_TRUE(waitFor([&] { return !delegate->messages.empty(); }));
  EXPECT_EQ(delegate->messages[0].name, "YP_qvk");
  // Compared as a structured value: the script's object arrives with its nesting and its mix of
  // numbers and strings intact, not as text.
  EXPECT_EQ(delegate->messages[0].body, fnd::Value::parse(R"({"method":"user_auth","params":{"a":[1,"x"]}})"));
  EXPECT_EQ(delegate->messages[0].frameURL, store.url("/m.html"));
  EXPECT_EQ(eval("typeof webkit.messageHandlers.other"), "undefined");

  delegate->confirmAnswer = false;
  // The value of an evaluation is that of its last expression, here the confirm's answer.
  EXPECT_EQ(eval("alert('好'); confirm('删?')"), false);
  delegate->confirmAnswer = true;
  // Two dialogs came before and two follow. Without the pause the prompt would be the fourth in a
  // row, and a page gets only three.
  advance(sdk::kDialogRowSeconds + 0.5);  // not in a row with the two before
  EXPECT_EQ(eval("confirm('删?')"), true);
  EXPECT_EQ(eval("prompt('名字', '')"), "!");
  EXPECT_EQ(delegate->panels, (std::vector<std::string>{"alert 好", "confirm 删?", "confirm 删?", "prompt 名字|"}));
}

// Spends `seconds` of this thread's processor time.
void burn(double seconds) {
  // The thread's processor clock, not the wall clock, so the loop really works for the time asked;
  // time spent descheduled does not count towards it.
  timespec t0{}, t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t0);
  do clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  while (double(t.tv_sec - t0.tv_sec) + double(t.tv_nsec - t0.tv_nsec) / 1e9 < seconds);
}

TEST_F(BrowserViewTest, AConfirmOrPromptWaitsForItsAnswerWhileTheAppGoesOn) {
  // Shorter than the 0.4 s burned below, so the script would be stopped if the app's work counted
  // as its own.
  sdk::ScriptContext::defaultLimits().seconds = 0.3;
  delegate->holdPrompts = true;
  // The script asks three times from its top level. The last variable, ended, is set only if it
  // resumes after every answer and reaches its end.
  page("/c.html", "<p>c</p><script>var asked = confirm('删除?'); var name = prompt('名字', '小明');"
                  "var no = confirm('再删?'); var ended = 1;</script>");
  view->loadRequest(fnd::HttpRequest("GET", store.url("/c.html")));
  ASSERT_TRUE(waitFor([&] { return delegate->heldConfirms.size() == 1; }));
  EXPECT_TRUE(view->isLoading()) << "the page's script waits";
  // A waiting script still occupies the page, so a second one is refused with an error instead of
  // being queued or nested.
  EXPECT_EQ(eval("1"), "error: another script is running");
  // The app goes on meanwhile; the processor time it takes is no time of the script's.
  bool ran = false;
  fnd::dispatch::main([&] {
    burn(0.4);
    ran = true;
  });
  ASSERT_TRUE(waitFor([&] { return ran; }));
  delegate->heldConfirms[0](true);
  ASSERT_TRUE(waitFor([&] { return delegate->heldPrompts.size() == 1; }));
  delegate->heldPrompts[0]("小红");
  ASSERT_TRUE(waitFor([&] { return delegate->heldConfirms.size() == 2; }));
  // Destroying the completion without calling it counts as an answer of false, so the script goes
  // on and the page can finish loading.
  delegate->heldConfirms[1] = nullptr;  // the panel went away unanswered: no
  ASSERT_TRUE(waitFor([&] { return !view->isLoading(); }));
  EXPECT_EQ(eval("[asked, name, no, ended].join()"), "true,小红,false,1");
  EXPECT_EQ(delegate->panels, (std::vector<std::string>{"confirm 删除?", "prompt 名字|小明", "confirm 再删?"}));
  EXPECT_FALSE(console().contains("was stopped"));

  // A page that goes away while its panel waits gets no answer and runs nothing more: replaced
  // by another page, or gone with its view.
  view->addScriptMessageHandler("h");
  page("/w.html", "<script>var sure = confirm('走?'); webkit.messageHandlers.h.postMessage(sure);</script>");
  page("/next.html", "<p>下一页</p>");
  // The round that drops the view comes last, because afterwards there is no view left to load or
  // evaluate with.
  for (bool viewGoes : {false, true}) {
    delegate->heldConfirms.clear();
    view->loadRequest(fnd::HttpRequest("GET", store.url("/w.html")));
    ASSERT_TRUE(waitFor([&] { return delegate->heldConfirms.size() == 1; }));
    if (viewGoes) {
      // The view was never added to a window here, so this lets go of the test's own hold on it
      // while the script is still waiting.
      view.reset();
    } else {
      ASSERT_TRUE(load("/next.html"));
    }
    // The answer comes after its page has gone. Calling the completion must still be possible, but
    // must not resume the script: a resumed script would post a message, which the next check
    // would catch.
    delegate->heldConfirms[0](true);
    advance(1);
    EXPECT_TRUE(delegate->messages.empty());
    if (!viewGoes) {
      // The replacing page has its own globals, so nothing of the earlier page's script shows in
      // it.
      EXPECT_EQ(eval("typeof sure"), "undefined");
    }
  }
}

// The page's turns hold while a script waits for a panel (its timers fall due meanwhile); whatever
// started the script, its end gives the page its next turn.
TEST_F(BrowserViewTest, ThePagesTimersGoOnAfterAnyScriptThatWaitedForAnAnswerEnds) {
  page("/tick.html", "<a href=\"javascript:answered = confirm('链')\">链</a>"
                     "<button onclick=\"answered = confirm('钮')\">钮</button>"
                     "<script>var ticks = 0; (function tick() { ticks++; setTimeout(tick, 100); })();</script>");
  // Out of a window the timers would wake about once a second, giving some 3 ticks in the 3 s
  // measured below instead of the 20 required.
  ui_.window()->addSubview(view);
  struct Road {
    const char* name;
    std::function<void()> start;
  };
  // Lives outside the loop because the evaluation's callback runs only after its road has
  // returned, once the confirm is answered.
  std::optional<fnd::Value> evaluated;
  const Road roads[] = {
      {"a tapped onclick", [&] { tapControl(1); }},
      {"the app's evaluation",
       [&] {
         view->evaluateJavaScript("answered = confirm('问')",
                                  [&](const fnd::Value& v, const std::optional<fnd::Error>&) { evaluated = v; });
       }},
      {"a javascript: link", [&] { ASSERT_TRUE(view->tapLink(0)); }},
  };
  for (const auto& road : roads) {
    SCOPED_TRACE(road.name);
    // Loaded anew for each road, so every round starts with a fresh page and its own tick chain.
    ASSERT_TRUE(load("/tick.html"));
    delegate->heldConfirms.clear();
    road.start();
    ASSERT_TRUE(waitFor([&] { return delegate->heldConfirms.size() == 1; }));
    advance(0.5);  // the chain's next tick falls due while the script waits
    delegate->heldConfirms[0](true);
    // Lets the answered script run to its end before answered is read; until then another
    // evaluation would be refused.
    loop().runPending();
    ASSERT_EQ(eval("answered"), true);
    const int before = eval("ticks").get<int>();
    advance(3);
    // At one tick per 100 ms, 3 s allow about 30; asking for 20 leaves room for delays. A chain
    // that stayed held would add none.
    EXPECT_GE(eval("ticks").get<int>() - before, 20);
  }
  EXPECT_EQ(evaluated, fnd::Value(true));
}

TEST_F(BrowserViewTest, AScriptThatLoopsThrowsOrHoardsIsStoppedAndLoggedWithoutHarm) {
  sdk::ScriptContext::defaultLimits().seconds = 0.3;
  // 8u << 20 is 8,388,608 bytes, small enough for the doubling string below to exhaust quickly.
  sdk::ScriptContext::defaultLimits().memoryBytes = 8u << 20;
  page("/loop.html", "<title>循环</title><p>仍在</p><script>var i = 0; while (true) { i++; }</script>");
  page("/throw.html", "<p>抛</p><script>undefinedFunction();</script><script>var after = 1;</script>");
  // The load still finishes when a script is stopped, and the page keeps its text and title. Only
  // its scripting ends: even a harmless 1 + 1 is refused afterwards.
  ASSERT_TRUE(load("/loop.html"));
  EXPECT_TRUE(console().contains("web page script error: the script ran longer than 0.3 s and was stopped"));
  EXPECT_NE(ui::render(*view).find("Label \"仍在\""), std::string::npos);
  EXPECT_EQ(view->title(), "循环");
  EXPECT_EQ(eval("1 + 1"), "error: the page's scripts were stopped");

  // The next page's scripts get the usual time, so that a busy machine cannot stop them before
  // the memory limit does.
  sdk::ScriptContext::defaultLimits().seconds = sdk::ScriptContext::Limits{}.seconds;
  // A thrown error ends only the script that threw it, unlike running out of time, which ends
  // scripting for the page.
  ASSERT_TRUE(load("/throw.html"));
  EXPECT_TRUE(console().contains("web page script error: ReferenceError: identifier 'undefinedFunction' undefined"));
  EXPECT_EQ(eval("after"), 1) << "the next script still runs";
  // The string doubles on each turn, so from one character 23 doublings reach 2^23, the whole
  // limit at a byte each. rfind from position 0 gives 0 only if the text starts with the expected
  // words.
  EXPECT_EQ(eval("var s = 'x'; while (true) s = s + s; 0").get<std::string>().rfind(
                "error: Error: alloc failed", 0),
            0u);
  EXPECT_EQ(eval("1 + 1"), 2) << "the heap survives a failed allocation";
  EXPECT_EQ(eval("({a: [1, null], b: 'x'})"), fnd::Value::parse(R"({"a":[1,null],"b":"x"})"));
}

// A stopped script navigates nowhere. A page that navigates to itself and is stopped after each
// load runs no more scripts after the third, until the app loads it again.
TEST_F(BrowserViewTest, AStoppedScriptNavigatesNowhereAndAPageStoppedThriceRunsNoMoreScripts) {
  if (test_support::kThreadSanitizer)
    GTEST_SKIP() << "the thread sanitizer holds the timer signal that stops these scripts back for good";
  sdk::ScriptContext::defaultLimits().seconds = 0.2;
  ui_.window()->addSubview(view);
  // The navigation is asked for before the endless loop begins, so it is still pending when the
  // script is stopped, and it must be dropped with it.
  page("/go.html", "<script>location.href = 'gone.html'; while (true) {}</script>");
  ASSERT_TRUE(load("/go.html"));
  // Gives a navigation wrongly left pending time to reach the store.
  advance(1);
  for (const auto& r : store.all()) EXPECT_NE(r.path, "/gone.html");

  StoreReply again;
  // The reload is asked for at once and the endless loop starts 100 ms later, so each load of the
  // page leads to one stop and one further load.
  again.body = "<p>又</p><script>window.ran = 1; setTimeout(function () { while (true) {} }, 100); location.reload();</script>";
  again.contentType = "text/html";
  store.reply("GET", "/again.html", again);
  // This first load is answered freely; only then is the held reply put in its place for the
  // reloads.
  ASSERT_TRUE(load("/again.html"));
  again.held = true;  // each reload is answered once the timer's script has been stopped
  store.reply("GET", "/again.html", again);
  for (int stopped = 1; stopped <= sdk::kMaxStoppedScripts; ++stopped) {
    // 0.15 s passes the 100 ms timer but not much more, and the held reply keeps the old page
    // alive until its script has been stopped.
    advance(0.15);  // the reload starts, then the timer's script is stopped
    ASSERT_TRUE(pollFor([&] { return store.holding() == 1; }));
    store.release();
    ASSERT_TRUE(waitFor([&] { return !view->isLoading(); }));
  }
  EXPECT_TRUE(console().contains("web page: the page's scripts were stopped 3 times; its pages run no scripts until it is loaded again"));
  // The fourth load has no script context at all, hence "no page" rather than the "were stopped"
  // error. Its markup is shown all the same.
  EXPECT_EQ(eval("window.ran"), "error: no page");
  EXPECT_NE(ui::render(*view).find("Label \"又\""), std::string::npos);
  advance(1);
  ASSERT_TRUE(waitFor([&] { return !view->isLoading(); }));
  std::size_t loads = 0;
  for (const auto& r : store.all()) loads += r.path == "/again.html";
  // One load by the app and three reloads, each followed by a stop up to the third. The fourth
  // copy runs no script, so it asks for no fifth.
  EXPECT_EQ(loads, 4u) << "the page reloads itself no more";

  page("/plain.html", "<script>window.ran = 2;</script>");
  ASSERT_TRUE(load("/plain.html"));
  EXPECT_EQ(eval("window.ran"), 2) << "loaded by the app, a page runs its scripts again";
}

// A page stopped once counts once, however many scripts are asked of it afterwards: the page it
// goes to itself still runs its scripts.
TEST_F(BrowserViewTest, AStoppedPageCountsOnceHoweverOftenItIsAskedToRunScriptsAfter) {
  if (test_support::kThreadSanitizer)
    GTEST_SKIP() << "the thread sanitizer holds the timer signal that stops these scripts back for good";
  sdk::ScriptContext::defaultLimits().seconds = 0.2;
  ui_.window()->addSubview(view);
  // The timer is set before the page navigates away. With the reply for next.html held, the first
  // page is still the current one when its timer fires and loops.
  page("/first.html", "<script>setTimeout(function () { while (true) {} }, 100); location.href = 'next.html';</script>");
  StoreReply next;  // held until the stopped page has been asked for its scripts
  next.body = "<p>下</p><script>window.ran = 1;</script>";
  next.contentType = "text/html";
  next.held = true;
  store.reply("GET", "/next.html", next);
  ASSERT_TRUE(load("/first.html"));
  advance(0.15);  // the page's navigation starts, then the timer's script is stopped
  ASSERT_TRUE(waitFor([&] { return console().contains("was stopped"); }));
  // Asked as often as the limit on stopped scripts. If each refusal counted as a stop, the limit
  // would be passed here and the next page would run nothing.
  for (int i = 0; i < sdk::kMaxStoppedScripts; ++i) EXPECT_EQ(eval("1"), "error: the page's scripts were stopped");
  ASSERT_TRUE(pollFor([&] { return store.holding() == 1; }));
  store.release();
  ASSERT_TRUE(waitFor([&] { return !view->isLoading(); }));
  EXPECT_NE(ui::render(*view).find("Label \"下\""), std::string::npos);
  EXPECT_EQ(eval("window.ran"), 1);
  EXPECT_FALSE(console().contains("run no scripts"));
}

TEST_F(BrowserViewTest, DialogsComeOneAtATimeAndAPageAskingForTooManyInARowGetsNoMore) {
  page("/d.html", "<p>d</p>");
  ASSERT_TRUE(load("/d.html"));
  delegate->holdAlerts = true;
  // Asked in one go: the first shows, the second waits for its turn, a confirm meanwhile is no,
  // and the fourth is one too many.
  EXPECT_EQ(eval("alert('一'); alert('二'); var c = confirm('三'); alert('四'); c"), false);
  EXPECT_EQ(delegate->panels, (std::vector<std::string>{"alert 一"}));
  EXPECT_TRUE(console().contains(
      "web page: the page asked for more than 3 dialogs in a row; its further dialogs are suppressed"));
  // Ending the first alert frees the place for the second, which shows on a later turn of the
  // loop.
  delegate->heldAlerts.at(0)();
  ASSERT_TRUE(waitFor([&] { return delegate->panels.size() == 2; }));
  EXPECT_EQ(delegate->panels.back(), "alert 二");
  delegate->heldAlerts.at(1)();
  // Time alone does not lift the suppression: after 10 s the page still gets no dialog, and its
  // confirm does not leave the evaluation waiting.
  advance(10);
  eval("alert('五'); confirm('六')");
  loop().runPending();
  EXPECT_EQ(delegate->panels.size(), 2u) << "the page gets no more dialogs";

  // The next page starts afresh, and dialogs apart from each other are no row.
  delegate->holdAlerts = false;
  // Loading again clears the count, even at the same address.
  ASSERT_TRUE(load("/d.html"));
  for (int i = 0; i < 5; ++i) {
    eval("alert('隔')");
    advance(sdk::kDialogRowSeconds + 0.5);
  }
  // The 2 panels from before plus 5 new alerts. Five exceeds the limit of three, but each pause
  // starts a new row.
  EXPECT_EQ(delegate->panels.size(), 7u);
}

TEST_F(BrowserViewTest, LinkedScriptsArriveWhileThePageShowsAndRunInDocumentOrder) {
  StoreReply slow;
  slow.contentType = "application/javascript";
  slow.body = "order.push('slow');";
  slow.held = true;  // answered once the page has been seen without it
  store.reply("GET", "/slow.js", slow);
  page("/fast.js", "order.push('fast');");
  std::string html = "<p>正文</p><script>var order = ['first'];</script><script src='slow.js'></script>"
                     "<script>order.push('between');</script><script src='fast.js'></script>"
                     "<script src='missing.js'></script><script>order.push('last');</script>";
  // Linked scripts past the bound are left out.
  for (std::size_t i = 0; i < sdk::kMaxLinkedScripts; ++i)
    html += "<script src='fast.js?n=" + std::to_string(i) + "'></script>";
  page("/linked.html", html);
  view->loadRequest(fnd::HttpRequest("GET", store.url("/linked.html")));
  // The count is checked first, so nothing is evaluated before the commit. The type check then
  // waits until the first inline script has run.
  ASSERT_TRUE(waitFor([&] { return delegate->events.size() == 2 && eval("typeof order") == "object"; }));
  EXPECT_EQ(delegate->events.back(), "commit");
  EXPECT_TRUE(view->isLoading()) << "the slow script is on its way";
  EXPECT_NE(ui::render(*view).find("Label \"正文\""), std::string::npos) << "the page shows meanwhile";
  // The inline script that pushes 'between' is held back too, although it needs no fetching,
  // because it stands after slow.js.
  EXPECT_EQ(eval("order.join()"), "first");
  ASSERT_TRUE(pollFor([&] { return store.holding() == 1; }));
  store.release();

  ASSERT_TRUE(waitFor([&] { return !view->isLoading(); }));
  EXPECT_EQ(delegate->events.back(), "finish");
  const std::size_t extra = sdk::kMaxLinkedScripts - 3;  // the bound less slow, fast and missing
  // The missing script leaves no mark and does not block those after it.
  EXPECT_EQ(eval("order.slice(0, 5).join()"), "first,slow,between,fast,last");
  // With a bound of 16, extra is 13, so the array holds 5 + 13 = 18 marks.
  EXPECT_EQ(eval("order.length"), 5 + extra);
  std::size_t fetched = 0;
  for (const auto& r : store.all()) fetched += r.path == "/fast.js";
  // The path is compared without its query, so fast.js and its numbered copies count together: 1 +
  // 13 = 14 fetches.
  EXPECT_EQ(fetched, 1 + extra);
  EXPECT_TRUE(console().contains("web page: a linked script did not load (404)"));
  EXPECT_TRUE(console().contains("web page: more than 16 linked scripts; the rest are left out"));
}

TEST_F(BrowserViewTest, TimersRunInTurnSlowDownOutOfTheWindowAndEndWithThePage) {
  page("/t.html", "<p>t</p>");
  page("/other.html", "<p>o</p>");
  // A parent between window and view, so the test can hide the page by way of an ancestor as well
  // as by removing it.
  auto holder = ui::make<ui::View>(ui::Rect{0, 0, 375, 667});
  ui_.window()->addSubview(holder);
  holder->addSubview(view);
  ASSERT_TRUE(load("/t.html"));
  // 'b' is set first but is due later than 'a'. 'c' is given as source text and is due with 'b',
  // so it runs after it in the order set. The cancelled 'x' must leave no mark.
  eval("var order = []; setTimeout(function () { order.push('b'); }, 200);"
       "setTimeout(function () { order.push('a'); }, 100); setTimeout(\"order.push('c')\", 200);"
       "var x = setTimeout(function () { order.push('x'); }, 50); clearTimeout(x);");
  advance(0.3);
  EXPECT_EQ(eval("order.join()"), "a,b,c");

  // Out of sight (out of the window, or under a hidden view) a page's timers wake once a second
  // at most; back in sight, at their own pace again (within a second).
  eval("var ticks = 0; (function tick() { if (window.stop) return; ticks++; setTimeout(tick, 10); })();");
  auto ticks = [&] { return eval("ticks").get<int>(); };
  const std::pair<std::function<void()>, std::function<void()>> hideAndShow[] = {
      {[&] { view->removeFromSuperview(); }, [&] { holder->addSubview(view); }},
      {[&] { holder->setHidden(true); }, [&] { holder->setHidden(false); }},
  };
  for (const auto& [hide, show] : hideAndShow) {
    hide();
    int before = ticks();
    advance(3);
    // One wake a second gives 3 ticks in 3 s; the fourth allows for one falling on the edge of the
    // span.
    EXPECT_LE(ticks() - before, 4);
    show();
    // A slow wake may already be set when the page comes back, so a second passes before counting.
    // Half a second at 10 ms then allows 50 ticks, of which 40 are required.
    advance(1);
    before = ticks();
    advance(0.5);
    EXPECT_GE(ticks() - before, 40);
  }
  eval("stop = true");
  // Lets the last tick see stop and end the chain, so it takes up no place among the waiting
  // timers counted next.
  advance(0.1);

  // A flood of timers is bounded.
  eval("var ran = 0; for (var i = 0; i < 3000; i++) setTimeout(function () { ran++; }, 1000);");
  EXPECT_TRUE(console().contains("web page: more than 1000 timers waiting; later ones are dropped"));
  advance(1.1);
  // Of 3000 timers set, the first 1000 are kept and run. The exact count shows that the bound
  // neither lets more in nor loses the ones it accepted.
  EXPECT_EQ(eval("ran"), static_cast<int>(sdk::kMaxPendingTimers));

  // The page's timers end with it.
  eval("setTimeout(function () { location.href = 'gone.html'; }, 500);");
  ASSERT_TRUE(load("/other.html"));
  // Twice the 500 ms the old page's timer had left, so it would have fired by now had it outlived
  // its page.
  advance(1);
  loop().runPending();
  for (const auto& r : store.all()) EXPECT_NE(r.path, "/gone.html");
}

// The loop's clock counts the time the machine sleeps. A sleep within a script (here the clock
// held while the script's alert shows) is no time the script took: the page's next timer is not
// held back for it (by four times the sleep).
TEST_F(BrowserViewTest, AScriptTheMachineSleptInDoesNotHoldThePageBack) {
  sdk::ScriptContext::defaultLimits().seconds = 0.5;
  page("/s.html", "<p>s</p>");
  ui_.window()->addSubview(view);
  ASSERT_TRUE(load("/s.html"));
  delegate->whileAlert = [&] { loop().hold(600); };
  // The alert stands inside a timer's script, and the inner timer is set only after the sleep, so
  // its due time would show any delay charged to that script.
  eval("var ran = 0; setTimeout(function () { alert('睡'); setTimeout(function () { ran = 1; }, 0); }, 0);");
  advance(0.1);
  ASSERT_EQ(delegate->panels, (std::vector<std::string>{"alert 睡"}));
  // Four times the 600 s sleep would hold the inner timer back for 2400 s; five seconds suffice
  // only if the sleep is not counted.
  advance(5);
  EXPECT_EQ(eval("ran"), 1);
}

TEST_F(BrowserViewTest, APagesLogLinesAreRateLimited) {
  // 100 log lines and one script error, 101 in all. With 20 let through, 81 are left out, the
  // number reported below.
  page("/log.html", "<script>for (var i = 0; i < 100; i++) console.log('行 ' + i); undefinedCall();</script>");
  ASSERT_TRUE(load("/log.html"));
  std::size_t lines = 0;
  // Each search starts one place past the last match, so every line is counted once and the loop
  // ends when none is left.
  for (std::size_t at = 0; (at = console().text().find("web console: 行", at)) != std::string::npos; ++at) ++lines;
  EXPECT_EQ(lines, static_cast<std::size_t>(sdk::kMaxLogLinesPerSecond));
  // Script errors share the limit with the page's own logging, so this one is dropped too.
  EXPECT_FALSE(console().contains("undefinedCall"));
  advance(1.5);
  // The report of dropped lines comes out along with the first line logged after the pause.
  eval("console.log('之后')");
  EXPECT_TRUE(console().contains("web page: 81 more log lines of the page left out"));
  EXPECT_TRUE(console().contains("web console: 之后"));
}

TEST_F(BrowserViewTest, APagePastTheBoundsShowsARefusalInItsPlaceAndRunsNothing) {
  std::string deep;
  for (int i = 0; i < 600; ++i) deep += "<div>";
  page("/deep.html", deep + "深<script>window.ran = 1;</script>");
  // The script stands at the very front, so it would run if the page were cut at the limit instead
  // of refused whole.
  page("/large.html", "<script>window.ran = 1;</script>" + std::string(fnd::kMaxPageBytes + 1, 'x'));
  page("/small.html", "<p>小</p>");
  const struct {
    const char *path, *shown, *logged;
  } cases[] = {
      {"/deep.html", "页面层级过深，无法显示", "web page: the page nests deeper than 512 levels"},
      {"/large.html", "页面过大，无法显示", "web page: the page is larger than 8 MB; a refusal shows in its place"},
  };
  for (const auto& c : cases) {
    delegate->events.clear();
    // An ordinary page is shown first, so the check for its text below can tell whether the
    // refusal really replaced it.
    ASSERT_TRUE(load("/small.html"));
    delegate->events.clear();
    ASSERT_TRUE(load(c.path));
    // To the delegate a refused page is an ordinary load that finishes, with no failure reported,
    // and the view takes its address.
    EXPECT_EQ(delegate->events, (std::vector<std::string>{"start", "commit", "finish"})) << c.path;
    EXPECT_EQ(view->URL(), store.url(c.path));
    EXPECT_NE(ui::render(*view).find(std::string("Label \"") + c.shown + "\""), std::string::npos) << ui::render(*view);
    EXPECT_EQ(ui::render(*view).find("小"), std::string::npos) << "the page before is gone";
    EXPECT_TRUE(console().contains(c.logged)) << c.path;
    EXPECT_EQ(eval("window.ran"), "error: no page");
  }
}

TEST_F(BrowserViewTest, RelativeAddressesResolveAgainstThePage) {
  // The base has a port, two folders, a query and a fragment, so each case shows which parts
  // survive: "?z=3" keeps the path but drops the old query and fragment, while "#g" keeps the
  // query. A space becomes %20 and Chinese characters become their percent-encoded UTF-8 bytes.
  const std::string base = "http://h:8/a/b/c.html?q=1#f";
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"d.html", "http://h:8/a/b/d.html"},     {"../d.html?x=2", "http://h:8/a/d.html?x=2"},
      {"/r", "http://h:8/r"},                  {"//o.example/p", "http://o.example/p"},
      {"?z=3", "http://h:8/a/b/c.html?z=3"},   {"#g", "http://h:8/a/b/c.html?q=1#g"},
      {"https://x.y/1", "https://x.y/1"},      {"about:blank", "about:blank"},
      {"商品 1.html", "http://h:8/a/b/%E5%95%86%E5%93%81%201.html"},
  };
  for (const auto& [href, want] : cases) EXPECT_EQ(sdk::BrowserView::resolveURL(base, href), want) << href;
}

}  // namespace browser_view_test
