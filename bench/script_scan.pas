unit BenchScan;

// Cuts every address out of the page: find the mark, drop what is before it, copy up to the quote.
procedure Main;
var
  s, url: string;
  p, count, total: Integer;
begin
  s := Page;
  count := 0;
  total := 0;
  p := Pos('href="', s);
  while p > 0 do
  begin
    Delete(s, 1, p + 5);
    p := Pos('"', s);
    url := Copy(s, 1, p - 1);
    Delete(s, 1, p);
    count := count + 1;
    total := total + Length(url);
    p := Pos('href="', s);
  end;
  Report(IntToStr(count) + ' ' + IntToStr(total));
end;

end.
