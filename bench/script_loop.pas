unit BenchLoop;

procedure Main;
var
  i, s: Integer;
begin
  s := 0;
  for i := 1 to 10000000 do
  begin
    s := s + i;
    if s > 1000000 then
      s := s - 1000000;
  end;
  Report(s);
end;

end.
